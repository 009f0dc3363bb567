// Builds the interface into dist/ (index.html at the top, hashed files under
// assets/) for the native build to embed, and runs the unit tests in jsdom.
// Nothing is loaded from outside: every import is bundled.
import { defineConfig } from 'vitest/config';

// Settings of the build, read from its environment; unset keeps the
// interface's own defaults (settings/model/addresses.ts).
const buildSetting = (name: string) => JSON.stringify(process.env[name] ?? '');

export default defineConfig({
  base: '/',
  define: {
    __ZARN_COMMUNITY_URL__: buildSetting('ZARN_COMMUNITY_URL'),
    __ZARN_MAKER_SITE_URL__: buildSetting('ZARN_MAKER_SITE_URL'),
  },
  esbuild: { jsx: 'automatic' },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
    rollupOptions: {
      output: {
        entryFileNames: 'assets/[name]-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash].[ext]',
      },
    },
  },
  // The editor's language workers are module workers of their own, split
  // like the page; they load from the asset table as the page does.
  worker: {
    format: 'es',
    rollupOptions: {
      output: {
        entryFileNames: 'assets/[name]-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash].[ext]',
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['node_modules/**', 'dist/**'],
    restoreMocks: true,
    setupFiles: ['test-support/setup.ts'],
    // The first import of the main view compiles it, which on a loaded
    // 2-core machine takes well over 20 s. Time-outs only end a hung test.
    testTimeout: 60000,
    hookTimeout: 60000,
  },
});
