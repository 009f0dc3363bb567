// The start of a sign-in: base64url, the S256 challenge against RFC 7636's
// own example, the authorize URL built from fixed random bytes, and what
// `begin_login` keeps pending when the random source or the opener fails.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "auth/Base64Url.hpp"
#include "auth/Login.hpp"
#include "auth/Pkce.hpp"

namespace zarn::auth {
namespace {

// RFC 7636 appendix B.
constexpr std::array<std::uint8_t, 32> kRfcVerifierBytes = {116, 24,  223, 180, 151, 153, 224, 37,  79,  250, 96,
                                                            125, 216, 173, 187, 186, 22,  212, 37,  77,  105, 214,
                                                            191, 240, 91,  88,  5,   88,  83,  132, 141, 121};
// The 32 bytes above as base64url without padding: 256 bits at 6 per character need 43 characters.
constexpr const char* kRfcVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
// The hash is taken over the 43 characters of the verifier text, not over the 32 bytes behind it.
constexpr const char* kRfcChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";

// Hands out the RFC verifier bytes, then 0, 1, 2, ... for the state.
RandomSource scripted_random() {
  return [](std::span<std::uint8_t> out) -> std::expected<void, std::string> {
    // The size of the request alone decides which bytes are handed out. The state must therefore
    // be drawn with a size other than 32, or it would get the verifier's bytes too. Nothing is
    // remembered between calls, so two logins get the same secrets.
    if (out.size() == kRfcVerifierBytes.size()) std::memcpy(out.data(), kRfcVerifierBytes.data(), out.size());
    else
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i);
    return {};
  };
}

TEST(Base64Url, RoundTripsAndRefusesWhatNoEncoderWrites) {
  struct Row {
    const char* why;
    std::vector<std::uint8_t> bytes;
    const char* text;
  };
  // 0xfb is 11111011. Its first six bits are 62, written '-' here and '+' in plain base64; the
  // last two are filled up with zeros to 48, which is 'w'. With 0xff behind it the groups are 62,
  // 63 and 60, giving "-_8".
  const Row rows[] = {
      {"empty", {}, ""},
      {"one byte, no padding", {0xfb}, "-w"},
      {"two bytes", {0xfb, 0xff}, "-_8"},
      {"three bytes", {0x00, 0x10, 0x83}, "ABCD"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(base64url_encode(row.bytes), row.text);
    EXPECT_EQ(base64url_decode(row.text), row.bytes);
  }
  // In order: padding, characters of the plain base64 alphabet, a length that leaves one character
  // over (6 bits cannot hold a byte), and a space.
  const char* refused[] = {"-w==", "+/8", "ABCDE", "AB CD"};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(base64url_decode(text).has_value());
  }
}

TEST(Pkce, MatchesTheRfcExample) {
  EXPECT_EQ(s256_challenge(kRfcVerifier), kRfcChallenge);
  auto secrets = make_pkce_secrets(scripted_random());
  ASSERT_TRUE(secrets.has_value());
  EXPECT_EQ(secrets->code_verifier, kRfcVerifier);
  EXPECT_EQ(secrets->code_challenge, kRfcChallenge);
  // The bytes 0 to 15 in base64url: 0, 1, 2 split into the groups 0, 0, 4, 2, which is "AAEC", and
  // 16 bytes make 22 characters.
  EXPECT_EQ(secrets->state, "AARBQzMONluMUJxQMD0THd");
}

TEST(Pkce, RealRandomSourceGivesFreshSecretsOfTheRightLength) {
  auto a = make_pkce_secrets(system_random());
  auto b = make_pkce_secrets(system_random());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->code_verifier.size(), 43u);
  EXPECT_EQ(a->state.size(), 22u);
  EXPECT_EQ(a->code_challenge, s256_challenge(a->code_verifier));
  // Two equal draws of this length are too unlikely to make the test flaky, so equal values mean
  // the source repeats itself.
  EXPECT_NE(a->code_verifier, b->code_verifier);
  EXPECT_NE(a->state, b->state);
}

// Runs begin_login without a browser or real randomness. Both callbacks capture this, so a fixture
// must not be copied or moved. They read the error strings when called, which lets a test set them
// after construction.
struct LoginFixture {
  std::vector<std::string> opened;
  std::string open_error;  // non-empty: the opener fails with it
  std::string random_error;
  AuthServices services;
  AuthState state;

  explicit LoginFixture(std::string host = "auth.example.test") {
    services.config.host = std::move(host);
    services.config.client_id = "AbCdEfGhIjKlMnOpQrStUvWxYz012345";
    services.random = [this](std::span<std::uint8_t> out) -> std::expected<void, std::string> {
      if (!random_error.empty()) return std::unexpected(random_error);
      return scripted_random()(out);
    };
    services.open_url = [this](const std::string& url) -> std::expected<void, std::string> {
      // Recorded before the error is returned, so a failing opener still counts as one opened URL.
      opened.push_back(url);
      if (!open_error.empty()) return std::unexpected(open_error);
      return {};
    };
  }
};

TEST(Login, OpensTheAuthorizeUrlBuiltFromTheSecrets) {
  LoginFixture f;
  ASSERT_TRUE(begin_login(f.state, f.services).has_value());
  ASSERT_EQ(f.opened.size(), 1u);
  // The whole string is compared, so the order of the parameters counts as well. Spaces in the
  // scope must be %20 here, while the form body of the token request writes them as '+'.
  EXPECT_EQ(f.opened[0],
            "https://auth.example.test/authorize?response_type=code&client_id=AbCdEfGhIjKlMnOpQrStUvWxYz012345"
            "&redirect_uri=zarn%3A%2F%2Fauth%2Fcallback&scope=openid%20profile%20email%20offline_access"
            "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=S256"
            "&state=AARBQzMONluMUJxQMD0THd&prompt=login");
  auto pending = f.state.take();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->code_verifier, kRfcVerifier);
  EXPECT_EQ(pending->state, "AARBQzMONluMUJxQMD0THd");
}

TEST(Login, FailuresAndWhatStaysPending) {
  struct Row {
    const char* why;
    const char* host;
    const char* random_error;
    const char* open_error;
    const char* expected_error;
    std::size_t opened;
    bool pending;
  };
  // An empty error string means that callback succeeds. The expected texts show that an error of
  // the random source is passed on unchanged, while one of the opener gets a prefix.
  const Row rows[] = {
      {"no sign-in server in this build: nothing happens", "", "", "", "sign-in is not configured in this build", 0,
       false},
      {"the random source fails: nothing is kept or opened", "auth.example.test", "entropy gone", "", "entropy gone",
       0, false},
      {"the opener fails: the attempt stays pending", "auth.example.test", "", "no handler for https",
       "could not open the browser: no handler for https", 1, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    LoginFixture f(row.host);
    f.random_error = row.random_error;
    f.open_error = row.open_error;
    auto result = begin_login(f.state, f.services);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), row.expected_error);
    EXPECT_EQ(f.opened.size(), row.opened);
    EXPECT_EQ(f.state.has_pending(), row.pending);
  }
}

TEST(Login, ALaterLoginReplacesThePendingOne) {
  LoginFixture f;
  // The fixture's scripted source would give both logins the same state, and the two URLs could
  // not be told apart below.
  f.services.random = system_random();
  ASSERT_TRUE(begin_login(f.state, f.services));
  ASSERT_TRUE(begin_login(f.state, f.services));
  auto pending = f.state.take();
  ASSERT_TRUE(pending.has_value());
  // The '&' on both sides makes the whole value match, not just a part of it; it works because
  // prompt follows state in the URL.
  EXPECT_NE(f.opened[1].find("&state=" + pending->state + "&"), std::string::npos) << "the second URL's state";
  EXPECT_EQ(f.opened[0].find("&state=" + pending->state + "&"), std::string::npos);
  EXPECT_FALSE(f.state.has_pending()) << "taking leaves none";
}

}  // namespace
}  // namespace zarn::auth
