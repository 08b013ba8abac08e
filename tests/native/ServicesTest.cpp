/*
 * Exercises the small native services: links, keyboard, network state, peers and line output. Most
 * tests call a native_ function and then read the effect back through the kvplat_ counters and
 * logs, an environment variable or a reference count. The counters and logs live as long as the
 * process, so tests compare against values taken beforehand instead of absolute ones.
 */
#include "native/Services.h"

#include <gtest/gtest.h>

#include "native/platform/host.h"
#include "native/platform/virtualkeyboard.h"
#include "support/Expect.h"

namespace {

TEST(Links, OnlyPlainWebAddressesPass) {
  // The scheme may be in upper case. U+012F is refused although its low byte is 0x2F, '/', so the
  // check has to look at whole UTF-16 units and not at narrowed bytes.
  struct Case {
    std::u16string link;
    bool ok;
  } cases[] = {
      {u"http://127.0.0.1:8080/news?id=1", true},
      {u"HTTPS://example.org/", true},
      {u"https:", false},  // nothing after the scheme
      {u"file:///etc/passwd", false},
      {u"javascript:alert(1)", false},
      {u"--help", false},
      {u"-https://x", false},
      {u"https://x/\u00E9", false},
      {u"https://x/\u012F", false},
      {u"https://x/\nrm", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    // Starts non-empty to show that a refusal clears it, leaving no old link for a caller to use.
    std::string out = "stale";
    EXPECT_EQ(kv_link_allowed(lang_String::fromUtf16(c.link).get(), out), c.ok) << out;
    if (!c.ok) {
      EXPECT_TRUE(out.empty());
    }
  }
  std::string out;
  EXPECT_FALSE(kv_link_allowed(nullptr, out));
}

TEST(Links, OnlyAllowedLinksReachThePlatform) {
  setenv("KV_INVOKE", "log", 1);  // never start a browser from a test
  size_t before = kvplat_invoked_links().size();
  native_navigator_invoke(S("https://127.0.0.1/page").get());
  native_navigator_invoke(S("file:///etc/passwd").get());
  native_navigator_invoke(nullptr);
  std::vector<std::string> links = kvplat_invoked_links();
  // One more entry for three calls: the file link and the null are dropped silently.
  ASSERT_EQ(links.size(), before + 1);
  EXPECT_EQ(links.back(), "https://127.0.0.1/page");
}

TEST(Keyboard, ShowAndHideReachThePlatform) {
  int shows = kvplat_keyboard_show_count(), hides = kvplat_keyboard_hide_count();
  native_keyboard_show();
  EXPECT_TRUE(kvplat_keyboard_visible());
  native_keyboard_hide();
  EXPECT_FALSE(kvplat_keyboard_visible());
  EXPECT_EQ(kvplat_keyboard_show_count(), shows + 1);
  EXPECT_EQ(kvplat_keyboard_hide_count(), hides + 1);
}

TEST(Network, AvailabilityFollowsThePlatform) {
  for (const char* v : {"0", "1"}) {
    // Changed between two calls in one process, so the value has to be read on each call.
    setenv("KV_NET_AVAILABLE", v, 1);
    EXPECT_EQ(native_network_available(), v[0] == '1');
  }
  unsetenv("KV_NET_AVAILABLE");
}

TEST(Peers, SetPeerKeepsAReferenceAndReleaseHandsItOn) {
  lang_String__ref peer = S("peer");
  {
    lang_Object__ref holder(new lang_Object());
    native_set_peer(holder.get(), peer.get());
    // One reference is the test's own, the other is held for holder.
    EXPECT_EQ(peer->referenceCount(), 2);
    EXPECT_EQ(native_identity_hash(holder.get()), holder->hashCode());
  }
  // After shutdown's callback the peer is simply let go.
  native_install_dispose_callback();
  // The count is looked at only once holder is gone and the callback is installed. The test does
  // not settle at which of the two steps the reference was dropped.
  EXPECT_EQ(peer->referenceCount(), 1);
}

TEST(PrintLine, WritesTheLineToStandardOutput) {
  // Must come before the printing, as only output written from here on is captured.
  testing::internal::CaptureStdout();
  native_print_line(S("score 12").get());
  native_print_line(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "score 12\nnull\n");
}

}  // namespace
