// Push and pull against a bare repository in a temporary folder, and a
// remote that asks for credentials: git must fail at once instead of waiting
// on a terminal prompt that nobody answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "git/GitCallFixture.hpp"

namespace zarn::testing {
namespace {

// Answers every HTTP request on loopback with 401 and a Basic challenge.
class ChallengeServer {
 public:
  // The port is left at 0, so the system picks a free one and getsockname reads it back for url().
  // The thread starts last, when the listener and port are set; if setup fails, no thread is left
  // running.
  ChallengeServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot listen on loopback");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // The shutdown wakes the accept call the thread is blocked in, which then fails and ends the
  // loop. The descriptor is closed only after the join, so the thread can't use a number that has
  // been given to something else.
  ~ChallengeServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/repo.git"; }
  int requests() const { return requests_.load(); }

 private:
  void serve() {
    while (true) {
      int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) return;
      std::string request;
      char buffer[4096];
      // A request can arrive in several reads, so they are gathered until the blank line that ends
      // the HTTP headers. A closed connection or a read error also ends the wait.
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t got = ::read(connection, buffer, sizeof buffer);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      ++requests_;
      static const std::string kReply =
          "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n"
          "Connection: close\r\n\r\n";
      (void)!::write(connection, kReply.data(), kReply.size());
      ::close(connection);
    }
  }

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  // Atomic because the server thread counts while the test thread reads.
  std::atomic<int> requests_{0};
};

class GitRemote : public GitCallTest {
 protected:
  // The order matters: the first push creates main in the bare repository and sets the upstream,
  // and only then does the clone have a branch to check out and follow.
  void SetUp() override {
    git_in(bare_folder.path(), {"init", "-q", "--bare", "remote.git"});
    git({"init", "-q"});
    write_text(root / "file.txt", "one\n");
    git({"add", "file.txt"});
    git({"commit", "-q", "-m", "one"});
    git({"remote", "add", "origin", bare().string()});
    git({"push", "-q", "-u", "origin", "main"});
    git_in(bare_folder.path(), {"clone", "-q", bare().string(), "other"});
  }
  std::filesystem::path bare() const { return bare_folder / "remote.git"; }
  std::filesystem::path other() const { return bare_folder / "other"; }
  // The hash keeps its newline, which does no harm as results are compared only with each other.
  std::string head_of(const std::filesystem::path& dir, const std::string& ref = "HEAD") const {
    return git_in(dir, {"rev-parse", ref});
  }

  TempFolder bare_folder;
};

TEST_F(GitRemote, PushSendsLocalCommitsToTheUpstream) {
  write_text(root / "file.txt", "two\n");
  git({"commit", "-q", "-a", "-m", "two"});
  auto before = call("git_status", at()).value;
  EXPECT_EQ(before["upstream"], "origin/main");
  EXPECT_EQ(before["ahead"], 1);

  auto pushed = call("git_push", at());
  ASSERT_TRUE(pushed.ok) << pushed.value;
  EXPECT_TRUE(pushed.value.get<std::string>().starts_with("To " + bare().string() + "\n"))
      << "git reports a push on standard error only: " << pushed.value;
  EXPECT_EQ(head_of(bare(), "main"), head_of(root));
  EXPECT_EQ(call("git_status", at()).value["ahead"], 0);

  auto again = call("git_push", at());
  ASSERT_TRUE(again.ok) << again.value;
  // The second push has nothing to send, and its text shows that a successful push's message is
  // taken from standard error.
  EXPECT_EQ(again.value, "Everything up-to-date");
}

TEST_F(GitRemote, PullBringsInTheUpstreamsCommits) {
  write_text(other() / "file.txt", "from elsewhere\n");
  git_in(other(), {"commit", "-q", "-a", "-m", "elsewhere"});
  git_in(other(), {"push", "-q"});
  // Status compares with the local copy of the remote branch, so "behind" stays 0 until a fetch
  // updates it.
  git({"fetch", "-q"});
  EXPECT_EQ(call("git_status", at()).value["behind"], 1);

  auto pulled = call("git_pull", at());
  ASSERT_TRUE(pulled.ok) << pulled.value;
  EXPECT_EQ(head_of(root), head_of(other()));
  EXPECT_EQ(read_text(root / "file.txt"), "from elsewhere\n");
}

TEST_F(GitRemote, PushWithoutUpstreamIsGitsError) {
  git({"checkout", "-q", "-b", "topic"});
  auto pushed = call("git_push", at());
  EXPECT_FALSE(pushed.ok);
  EXPECT_TRUE(pushed.error().starts_with("fatal: The current branch topic has no upstream branch.")) << pushed.value;
}

TEST_F(GitRemote, CredentialsAreNeverAskedForOnATerminal) {
  ChallengeServer server;
  git({"remote", "add", "web", server.url()});
  // Points main at the challenge server while keeping the branch it merges, so a plain pull goes
  // there.
  git({"config", "branch.main.remote", "web"});
  auto pulled = call("git_pull", at());
  EXPECT_FALSE(pulled.ok);
  EXPECT_EQ(pulled.error(), "fatal: could not read Username for 'http://127.0.0.1:" +
                                server.url().substr(17, server.url().find('/', 17) - 17) +
                                "': terminal prompts disabled");
  // Shows that git did reach the server and failed on the challenge, not on the connection.
  EXPECT_GE(server.requests(), 1);
}

}  // namespace
}  // namespace zarn::testing
