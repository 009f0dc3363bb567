/*
 * Assembles the diagnostics text from figures its caller has already gathered, then adds the end
 * of a log file. diagnostics_report writes the heading lines in a fixed order and hands the path
 * to read_log_tail, which measures the open file and reads from a computed offset. A failure there
 * comes back as no value and turns into one line of text, so the report is still produced.
 */
#include "diagnostics/DiagnosticsReport.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <vector>

#include "base/process/UniqueFd.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::diagnostics {
namespace {

constexpr const char* kOs = "linux";
#if defined(__x86_64__)
constexpr const char* kArch = "x86_64";
#elif defined(__aarch64__)
constexpr const char* kArch = "aarch64";
#elif defined(__i386__)
constexpr const char* kArch = "x86";
#elif defined(__arm__)
constexpr const char* kArch = "arm";
#elif defined(__riscv) && __riscv_xlen == 64
constexpr const char* kArch = "riscv64";
#else
constexpr const char* kArch = "unknown";
#endif

}  // namespace

std::optional<std::string> read_log_tail(const std::filesystem::path& file, std::size_t bytes) {
  process::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) < 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  auto size = static_cast<std::uint64_t>(info.st_size);
  // With 10000 bytes in the file and 8192 wanted, reading starts at 1808. A file no longer than
  // the limit starts at 0, and the test keeps the unsigned subtraction from wrapping.
  std::uint64_t start = size > bytes ? size - bytes : 0;
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - start));
  std::size_t got = 0;
  while (got < tail.size()) {
    ssize_t n = ::pread(fd.get(), tail.data() + got, tail.size() - got, static_cast<off_t>(start + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;  // the file shrank meanwhile
    got += static_cast<std::size_t>(n);
  }
  // Drops the zero bytes left unfilled after an early end, which would otherwise show up in the
  // text.
  tail.resize(got);
  // The start may fall inside a multi-byte character, so strict decoding could reject an otherwise
  // good tail.
  return text::decode_lossy_utf8(std::string_view(reinterpret_cast<const char*>(tail.data()), tail.size()));
}

std::string diagnostics_report(const ProcessStats& stats, const std::string& time,
                               const std::optional<std::filesystem::path>& log_file) {
  std::string report = "Zarn 1.0.0\n";
  report += fmt::format("OS:       {} {}\n", kOs, kArch);
  report += fmt::format("Process:  rss={:.0f}MB ptys={} uptime={}s\n", stats.rss_mb, stats.ptys, stats.uptime_s);
  report += fmt::format("Time:     {}\n", time);
  report += "--- log tail ---\n";
  if (!log_file) return report;
  if (auto tail = read_log_tail(*log_file)) {
    report += *tail;
  } else {
    report += "(no log file yet)\n";
  }
  return report;
}

}  // namespace zarn::diagnostics
