// The application context as the framework receives it: the window it opens,
// the identity the data folders and version getter use, the plugin settings,
// and which plugin commands the interface may call.
#include <gtest/gtest.h>

#include <algorithm>

#include "config/AppContext.hpp"

namespace zarn::config {
namespace {

// The values are pinned one by one, so a change to the window settings has to be made here as
// well. The label is the same "main" that the capability names in a later test, which ties the
// plugin grants to this window.
TEST(AppContext, OpensTheOneUndecoratedWindow) {
  const AppContext context = build_app_context();
  // This reference points into the local context, which must stay alive for as long as w is read.
  const WindowConfig& w = context.window;
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Zarn");
  EXPECT_EQ(w.width, 1280);
  EXPECT_EQ(w.height, 800);
  EXPECT_EQ(w.min_width, 720);
  EXPECT_EQ(w.min_height, 480);
  EXPECT_FALSE(w.decorations) << "the interface draws its own title bar";
  // The arguments are compared as one exact string, so a changed order or an extra space fails as
  // well.
  EXPECT_EQ(w.additional_browser_args,
            "--disable-accelerated-video-decode --disable-features=CalculateNativeWinOcclusion");
}

// The version is written out, so raising it in the configuration means raising it here too. The
// bytes E2 80 94 in the description are the UTF-8 form of the em dash.
TEST(AppContext, CarriesTheIdentity) {
  const AppContext context = build_app_context();
  EXPECT_EQ(context.product_name, "Zarn");
  EXPECT_EQ(context.version, "1.1.1");
  EXPECT_EQ(context.identifier, "com.enterzarn.zarn");
  EXPECT_EQ(context.library_name, "zarnholt");
  EXPECT_EQ(context.description,
            "Zarn \xE2\x80\x94 a futuristic, WSL-aware terminal multiplexer with native agent control");
}

TEST(AppContext, CarriesThePluginAndSecuritySettings) {
  const AppContext context = build_app_context();
  // The size is asserted first because the next line reads element 0, which an empty list does not
  // have.
  ASSERT_EQ(context.deep_link_schemes.size(), 1u);
  EXPECT_EQ(context.deep_link_schemes[0], "zarn");
  // The expected endpoint and key come in as macros, so the test checks that they pass through
  // unchanged and does not fix their content.
  EXPECT_EQ(context.updater_endpoint, ZARN_TEST_UPDATER_ENDPOINT) << "the build setting, as given";
  EXPECT_EQ(context.updater_pubkey, ZARN_TEST_UPDATER_PUBKEY);
  EXPECT_EQ(context.updater_install_mode, "passive");
  // No policy is an empty optional, which is not the same as a policy whose text is empty.
  EXPECT_FALSE(context.csp.has_value());
  // Only the number of scope entries is held here, so replacing one entry with another goes
  // unnoticed by this test.
  EXPECT_EQ(context.asset_protocol_scope.size(), 7u);
  EXPECT_EQ(context.capability.window, "main");
  EXPECT_TRUE(context.capability.local_only);
}

TEST(AppContext, HasTheWindowIconAndTheInterface) {
  const AppContext context = build_app_context();
  EXPECT_EQ(context.icon.width, 32);
  EXPECT_EQ(context.icon.height, 32);
  // 32 x 32 pixels at four bytes each make 4096 bytes. The size alone would also fit a buffer of
  // zeros, hence the search for a nonzero byte that follows.
  ASSERT_EQ(context.icon.rgba.size(), 4096u);
  EXPECT_TRUE(std::any_of(context.icon.rgba.begin(), context.icon.rgba.end(), [](auto b) { return b != 0; }))
      << "decoded pixels, not an empty buffer";
  // This has to stop the test on failure, since the next line goes through the pointer. The lookup
  // uses "/index.html", with a leading slash that the window's url does not have.
  ASSERT_NE(context.assets, nullptr);
  EXPECT_TRUE(context.assets->get("/index.html").has_value()) << "the window's url resolves";
}

// The check runs both ways: every listed command must be granted, and the table then names
// commands that must or must not be. The refused rows include near misses of a granted name, with
// a capital, a trailing blank or nothing after the bar, so the match has to be exact.
TEST(AppContext, GrantsExactlyTheCapabilitysPluginCommands) {
  const AppContext context = build_app_context();
  // The generator's test expects the same count from the checked-in files, so adding or removing a
  // grant means changing both numbers.
  EXPECT_EQ(context.capability.commands.size(), 110u);
  // Sorted order alone would let equal neighbours through. Duplicates are refused earlier, when
  // the generator reads the capability.
  EXPECT_TRUE(std::is_sorted(context.capability.commands.begin(), context.capability.commands.end()));
  for (const std::string_view command : context.capability.commands) {
    SCOPED_TRACE(std::string(command));
    EXPECT_TRUE(command.starts_with("plugin:"));
    EXPECT_TRUE(context.is_granted(command));
  }

  const struct {
    std::string_view command;
    bool granted;
    const char* why;
  } rows[] = {
      {"plugin:window|minimize", true, "the title bar's buttons"},
      {"plugin:window|toggle_maximize", true, "the title bar's buttons"},
      {"plugin:window|start_dragging", true, "drag regions"},
      {"plugin:webview|set_webview_zoom", true, "zoom"},
      {"plugin:app|version", true, "the version in the status bar"},
      {"plugin:app|framework_version", true, "the app plugin's framework-version getter"},
      {"plugin:dialog|open", true, "folder and file pickers"},
      {"plugin:updater|download_and_install", true, "self-update"},
      {"plugin:process|restart", true, "restart after an update"},
      {"plugin:deep-link|get_current", true, "the sign-in callback"},
      {"plugin:opener|open_url", false, "URLs open only through the own open_external command"},
      {"plugin:process|exit", false, "no exit from the interface"},
      {"plugin:dialog|save", false, "only the open dialog"},
      {"plugin:dialog|ask", false, "only the open dialog"},
      {"plugin:webview|create_webview", false, "child views come only from the own commands"},
      {"plugin:window|create", false, "no window creation"},
      {"plugin:window|set_size", false, "no resizing from the interface"},
      {"plugin:window|set_position", false, "no positioning from the interface"},
      {"pty_list", false, "own commands are not plugin grants (they need none)"},
      {"plugin:window|Minimize", false, "names are case-sensitive"},
      {"plugin:window|minimize ", false, "no trimming"},
      {"plugin:window|", false, "no command"},
      {"", false, "nothing"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.why) + ": " + std::string(row.command));
    EXPECT_EQ(context.is_granted(row.command), row.granted);
  }
}

}  // namespace
}  // namespace zarn::config
