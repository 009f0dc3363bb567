// A debug adapter of our own for the bridge's tests and benchmark: each mode
// shows the bridge one behaviour a real adapter may have, good or bad.
//
//   echo [--stderr]           stdio: sends every frame it receives back as a
//                             frame; with --stderr also copies the exact bytes
//                             received to standard error. The body "quit"
//                             makes it exit.
// Arguments past those a mode reads are ignored: tests add a marker to find
// the adapter in /proc.
//   script FILE CHUNK         writes FILE to stdout CHUNK bytes at a time,
//                             each chunk only once the previous one was read
//                             (so each reaches the reader in its own read),
//                             then exits.
//   tcp JUNK                  prints JUNK lines without a port, then the port
//                             line, then "after the port" (dropped), accepts one
//                             connection and echoes frames over it; writes
//                             "tcp stdout" to stdout once connected.
//   tcp-refused               reports a port nobody listens on.
//   exit                      exits at once with status 3.
//   close-stdin               closes its standard input and runs until killed.
//   silent                    never prints, never reads; runs until killed.
//   bad-stderr                writes bytes that are not UTF-8 to stderr, exits.
//   grandchild PIDFILE THEN   forks a grandchild that keeps stdout and stderr
//                             and waits; writes "<own pid> <grandchild pid>"
//                             to PIDFILE; then exits (THEN=exit) or echoes.
//   flood COUNT SIZE          writes COUNT frames with bodies of SIZE bytes as
//                             fast as the reader takes them, then exits.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace {

void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) std::exit(1);
    done += static_cast<std::size_t>(n);
  }
}

std::string frame(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }

[[noreturn]] void wait_forever() {
  while (true) ::pause();
}

// Reads frames from `in` and sends each body back on `out`.
[[noreturn]] void echo(int in, int out, bool copy_to_stderr) {
  std::string buffer;
  char chunk[65536];
  while (true) {
    auto end = buffer.find("\r\n\r\n");
    if (end != std::string::npos) {
      auto at = buffer.find("Content-Length:");
      std::size_t length = std::strtoul(buffer.c_str() + at + 15, nullptr, 10);
      if (buffer.size() >= end + 4 + length) {
        auto body = buffer.substr(end + 4, length);
        buffer.erase(0, end + 4 + length);
        if (body == "\"quit\"") std::exit(0);
        write_all(out, frame(body));
        continue;
      }
    }
    auto n = ::read(in, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) std::exit(0);
    if (copy_to_stderr) write_all(2, std::string(chunk, static_cast<std::size_t>(n)));
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

// Waits until the reader has taken everything written to `fd` so far.
void wait_until_read(int fd) {
  int queued = 0;
  timespec tick{0, 200000};
  while (::ioctl(fd, FIONREAD, &queued) == 0 && queued > 0) ::nanosleep(&tick, nullptr);
}

[[noreturn]] void script(const char* file, std::size_t chunk) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    write_all(1, bytes.substr(at, chunk));
    wait_until_read(1);
  }
  std::exit(0);
}

int listen_loopback(std::uint16_t* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 || ::listen(fd, 1) < 0) std::exit(1);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  *port = ntohs(address.sin_port);
  return fd;
}

[[noreturn]] void tcp(int junk) {
  std::uint16_t port = 0;
  int listener = listen_loopback(&port);
  // No digit here may read as a port: none, 0, or more than 65535.
  const char* lines[] = {"starting the adapter\n", "build id 99999\n", "workers: 0\n", "\n"};
  for (int i = 0; i < junk; ++i) write_all(1, lines[i % 4]);
  write_all(1, "Listening on port " + std::to_string(port) + "\r\nafter the port\n");
  int connection = ::accept(listener, nullptr, nullptr);
  if (connection < 0) std::exit(1);
  write_all(1, "tcp stdout");
  echo(connection, connection, false);
}

[[noreturn]] void tcp_refused() {
  std::uint16_t port = 0;
  ::close(listen_loopback(&port));
  write_all(1, "Listening on port " + std::to_string(port) + "\n");
  wait_forever();
}

[[noreturn]] void grandchild(const char* pid_file, const std::string& then) {
  pid_t child = ::fork();
  if (child < 0) std::exit(1);
  if (child == 0) wait_forever();  // keeps the inherited stdout and stderr
  std::string temp = std::string(pid_file) + ".tmp";
  std::ofstream(temp) << ::getpid() << ' ' << child << '\n';
  std::rename(temp.c_str(), pid_file);
  if (then == "exit") std::exit(0);
  echo(0, 1, false);
}

[[noreturn]] void flood(long count, std::size_t size) {
  std::string prefix = "{\"body\":{\"output\":\"";
  std::string suffix = "\"},\"event\":\"output\",\"type\":\"event\"}";
  std::string filler(size > prefix.size() + suffix.size() ? size - prefix.size() - suffix.size() : 0, 'x');
  std::string one = frame(prefix + filler + suffix);
  std::string batch;
  for (long i = 0; i < count; ++i) {
    batch += one;
    if (batch.size() >= 65536 || i + 1 == count) {
      write_all(1, batch);
      batch.clear();
    }
  }
  std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "echo") echo(0, 1, argc > 2 && std::string(argv[2]) == "--stderr");
  if (mode == "script" && argc > 3) script(argv[2], std::strtoul(argv[3], nullptr, 10));
  if (mode == "tcp" && argc > 2) tcp(std::atoi(argv[2]));
  if (mode == "tcp-refused") tcp_refused();
  if (mode == "exit") return 3;
  if (mode == "silent") wait_forever();
  if (mode == "close-stdin") {
    ::close(0);
    wait_forever();
  }
  if (mode == "bad-stderr") {
    write_all(2, "bad \xff\xfe bytes \xc3");
    return 0;
  }
  if (mode == "grandchild" && argc > 3) grandchild(argv[2], argv[3]);
  if (mode == "flood" && argc > 3) flood(std::atol(argv[2]), std::strtoul(argv[3], nullptr, 10));
  std::fprintf(stderr, "dap_fake: unknown mode\n");
  return 2;
}
