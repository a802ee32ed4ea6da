// Device sync end to end: two real programs on one machine, each with its own home, X display and
// clipboard, finding each other through a stand-in BlueZ on a private system bus and syncing over the
// loopback. A serves a network, B joins it through its screens.
// clang-format off
// Our headers before Xlib's, whose macros (None, Bool, Status) would break them.
#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

#include "VLEngine/doc/record/Vellisto_Chunk.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/UserDefaults.h"
#include "support/SessionBusTestSupport.h"
#include "support/StandInBlueZ.h"
#include "support/SyncPeer.h"
#include "support/TestSupport.h"
#include "sync/store/CreatedDataSyncStore.h"
#include "SyncProgramTestSupport.h"
#include <X11/Xutil.h>
// clang-format on

namespace vl::x11test {
namespace {

using P = SyncPlaces;

// A PNG of one colour, so the receiving window can be searched for it.
std::string solidPng(double r, double g, double b) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 48, 48);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, r / 255, g / 255, b / 255);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string png;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* out, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  return png;
}

// Pixels of the window with exactly that colour.
int pixelsOf(Display* x, ::Window window, unsigned long rgb) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(x, window, &a) || a.map_state != IsViewable) return 0;
  XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                            AllPlanes, ZPixmap);
  if (!image) return 0;
  int n = 0;
  for (int y = 0; y < image->height; ++y)
    for (int i = 0; i < image->width; ++i) n += (XGetPixel(image, i, y) & 0xffffff) == rgb;
  XDestroyImage(image);
  return n;
}

// PNG files received into the program's forever folder.
int receivedImages(const std::string& home) {
  int n = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(home + "/.vellisto/forever", ec)) {
    std::optional<std::string> bytes = files::readFile(entry.path().string());
    n += bytes && bytes->rfind("\x89PNG", 0) == 0;
  }
  return n;
}

// The lines of a log that hold `needle`: why a wait failed, without the whole log.
std::string linesWith(const std::string& log, const std::string& needle) {
  std::string found;
  for (std::size_t start = 0; start < log.size();) {
    const std::size_t end = std::min(log.find('\n', start), log.size());
    const std::string_view line(log.data() + start, end - start);
    if (line.find(needle) != std::string_view::npos) found.append(line).append("\n");
    start = end + 1;
  }
  return found;
}

// A text as long as a copy is kept with the default settings (5000 characters), told apart by `n`.
std::string longText(int n) {
  std::string text = "long copy " + std::to_string(n) + ": ";
  for (std::size_t i = 0; text.size() < 5000; ++i) text += static_cast<char>('a' + (i * 7 + n) % 26);
  return text;
}

class SyncTwoProgramsX11Test : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped()) return;
    if (!files::exists(Program::path())) GTEST_SKIP() << "build the vellisto target first";
    const std::string second = secondServer_.displayName();
    if (second.empty()) GTEST_SKIP() << secondServer_.skipReason();
    a_.emplace(display_);
    b_.emplace(second);
    for (Desk* desk : {&*a_, &*b_})
      if (!desk->failure().empty()) GTEST_SKIP() << desk->failure();
    if (session_.address().empty()) GTEST_SKIP() << session_.skipReason();
    ASSERT_FALSE(system_.address().empty()) << system_.skipReason();
    bluez_.emplace(system_.address());
    ASSERT_TRUE(bluez_->ready());
  }
  void TearDown() override {
    a_.reset();
    b_.reset();
    bluez_.reset();
    secondServer_.stop();
  }

  void start(Desk& desk, const test::TempDir& root) {
    desk.program.emplace(
        root.path(), desk.display(),
        std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS=" + session_.address(),
                                 "DBUS_SYSTEM_BUS_ADDRESS=" + system_.address(), "VELLISTO_SYNC_IFACE=lo",
                                 "VELLISTO_SYNC_PORT=" + std::to_string(port_), "VELLISTO_LOG=debug"});
    ASSERT_TRUE(desk.program->started());
  }
  // Both programs, A with the network it made earlier, each launched with its main window open (copies
  // count from the end of launching; the hot key is grabbed by then). The network's identifier.
  std::string startBoth() {
    const std::string network = storeNetwork(rootA_.path() + "/home");
    start(*a_, rootA_);
    start(*b_, rootB_);
    for (Desk* desk : {&*a_, &*b_}) {
      EXPECT_TRUE(desk->logged("start-up: launching finished")) << desk->errors();
      EXPECT_TRUE(desk->openMainWindow()) << desk->errors();
    }
    return network;
  }
  // The network A made earlier, with its password.
  std::string storeNetwork(const std::string& home) {
    auto network = ServerSyncNetworkBean::ofName("Home", "pw");
    const std::string folder = home + "/.config/vellisto";
    EXPECT_TRUE(files::createDirectories(folder));
    UserDefaults defaults(UserDefaults::kStandardDomain, folder + "/vellisto.json");
    EXPECT_TRUE(defaults.setObject(CreatedDataSyncStore::kDefaultsKey, Json::array({network->toJson()})));
    return network->identifier();
  }
  // Switch on, Next, OK: A serves the network it made earlier. Counted from what its home's log already
  // holds, so a program started again on it serves the same way.
  void serve(Desk& a) {
    const std::string serving = "sync bar: serving on port " + std::to_string(port_);
    const std::size_t shown = a.count("sync: start panel shown");
    const std::size_t listed = a.count("sync: network list shown (1)");
    const std::size_t served = a.count(serving);
    switchSync(a);
    ASSERT_TRUE(a.logged("sync: start panel shown", shown)) << a.errors();
    a.clickPanel(P::kRightItemX, P::kRightItemY);
    ASSERT_TRUE(a.logged("sync: network list shown (1)", listed)) << a.errors();
    a.clickPanel(P::kRightItemX, P::kRightItemY);
    ASSERT_TRUE(a.logged(serving, served)) << a.errors();
  }
  static void switchSync(Desk& desk) {
    desk.click(desk.size().first - P::kSwitchFromRight, -P::kSwitchFromBottom);
  }
  // What a program on that root said so far, also while none runs.
  static std::size_t said(const test::TempDir& root, const std::string& needle) {
    const std::string text = files::readFile(root.path() + "/vellisto.err").value_or("");
    std::size_t n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  }
  // B: the start panel, the join tile (still chosen when the panel shows again), Next: the join page
  // scans.
  static void toJoinPage(Desk& b) {
    const std::size_t shown = b.count("sync: start panel shown");
    switchSync(b);
    ASSERT_TRUE(b.logged("sync: start panel shown", shown)) << b.errors();
    b.clickPanel(P::kJoinTileX, P::kJoinTileY);
    ASSERT_TRUE(eventually([&] {
      const std::string log = b.errors();
      const std::string tile = "\"Join a network\" ";
      const std::size_t last = log.rfind(tile);
      return last != std::string::npos && log.compare(last + tile.size(), 8, "selected") == 0;
    })) << b.errors();
    const std::size_t pages = b.count("sync: join page shown");
    b.clickPanel(P::kRightItemX, P::kRightItemY);
    ASSERT_TRUE(b.logged("sync: join page shown", pages)) << b.errors();
  }
  // B's join page finds `network`; a click on its row asks for the password, which B types and sends.
  static void signIn(Desk& b, const std::string& network, const std::string& password) {
    toJoinPage(b);
    ASSERT_TRUE(b.logged("sync: network " + network + " found nearby")) << b.errors();
    b.clickPanel(P::kFoundRowX, P::kFoundRowY);
    ASSERT_TRUE(b.logged("sync: password page shown")) << b.errors();
    b.type(password);
    b.clickPanel(P::kRightItemX, P::kRightItemY);
  }
  // A copy on one desk reaches the other's history. One poll a second carries it; the limit is for a
  // machine whose every core is busy.
  static void textTravels(Desk& from, Desk& to, const std::string& text) {
    const std::string line = "sync merge: appended " + Vellisto_Chunk::md5HexDigest(text);
    ASSERT_TRUE(xclipSet(from.display(), "UTF8_STRING", text));
    EXPECT_TRUE(to.logged(line)) << text << "\n" << to.errors() << "\nThe sender:\n" << from.errors();
  }
  static void imageTravels(Desk& from, Desk& to, unsigned long rgb) {
    const int before = receivedImages(to.program->home());
    const std::size_t stored = to.count("sync transfer: image");
    ASSERT_TRUE(xclipSet(from.display(), "image/png", solidPng(rgb >> 16, (rgb >> 8) & 0xff, rgb & 0xff)));
    ASSERT_TRUE(to.logged("sync transfer: image", stored)) << to.errors() << "\nThe sender:\n"
                                                           << from.errors();
    EXPECT_TRUE(eventually([&] { return receivedImages(to.program->home()) > before; }));
    // In the list (and the preview of the chosen row) of the receiving window.
    EXPECT_TRUE(eventually([&] { return pixelsOf(to.x(), to.mainWindow(), rgb) > 200; }))
        << "a picture of the window: " << writeScreenshot(to.display(), to.mainWindow(), "failed-sync-image")
        << "\n"
        << to.errors();
  }

  XvfbServer secondServer_;
  std::optional<Desk> a_, b_;
  dbustest::PrivateSessionBus session_;
  dbustest::PrivateSessionBus system_;
  std::optional<dbustest::StandInBlueZ> bluez_;
  test::TempDir rootA_{"vl-sync-a"}, rootB_{"vl-sync-b"};
  const int port_ = freeLoopbackPort();
};

TEST_F(SyncTwoProgramsX11Test, AJoinedProgramSyncsBothWaysUntilItIsDisconnected) {
  Desk& a = *a_;
  Desk& b = *b_;
  const std::string network = startBoth();
  ASSERT_FALSE(HasFailure());

  serve(a);

  // B copied something before it joins; A's history is empty.
  const std::string before = "copied on B before joining";
  ASSERT_TRUE(xclipSet(b.display(), "UTF8_STRING", before));
  ASSERT_TRUE(b.logged("append sig=" + Vellisto_Chunk::md5HexDigest(before))) << b.errors();

  // B finds it and signs in with a wrong password: the password panel asks again and nothing is joined.
  ASSERT_NO_FATAL_FAILURE(signIn(b, network, "wrong"));
  ASSERT_TRUE(b.logged("sync: password panel shown")) << b.errors();
  EXPECT_EQ(b.count("sync: joined network"), 0u);
  EXPECT_EQ(a.count("sync bar: 1 devices connected"), 0u);
  // The panel's field has the keyboard; the right password joins.
  b.type("pw");
  b.clickPanel(P::kRightItemX, P::kRightItemY);
  ASSERT_TRUE(b.logged("sync: joined network " + network)) << b.errors();
  ASSERT_TRUE(a.logged("sync bar: 1 devices connected")) << a.errors();
  // B's first sync brought its copy into A's empty history, and A's list shows it. The join, the merge
  // and the listing may all be done by the time the click has been dealt with.
  const std::string merged = "sync merge: appended " + Vellisto_Chunk::md5HexDigest(before);
  ASSERT_TRUE(a.logged(merged)) << a.errors();
  EXPECT_TRUE(a.program->loggedAfter(merged, "Show On HintTable")) << a.errors();

  textTravels(a, b, "copied on A, read on B");
  textTravels(b, a, "copied on B, read on A");
  imageTravels(a, b, 0xfa00fa);
  imageTravels(b, a, 0x00fafa);

  // B quits: its goodbye takes it off A's devices.
  std::size_t left = a.count("sync bar: 0 devices connected");
  b.program.reset();
  ASSERT_TRUE(a.logged("sync bar: 0 devices connected", left)) << a.errors();

  // B again: its join page joins the remembered network by itself, with no password.
  const std::size_t launched = said(rootB_, "start-up: launching finished");
  const std::size_t asked = said(rootB_, "sync: password");
  const std::size_t connected = a.count("sync bar: 1 devices connected");
  start(b, rootB_);
  ASSERT_TRUE(b.logged("start-up: launching finished", launched)) << b.errors();
  ASSERT_TRUE(b.openMainWindow()) << b.errors();
  toJoinPage(b);
  ASSERT_TRUE(b.logged("sync: joined network " + network + " with its remembered token")) << b.errors();
  ASSERT_TRUE(a.logged("sync bar: 1 devices connected", connected)) << a.errors();
  b.clickPanel(P::kRightItemX, P::kRightItemY);
  ASSERT_TRUE(b.logged("sync: the bar is open as a joined device")) << b.errors();
  EXPECT_EQ(said(rootB_, "sync: password"), asked) << "asked for the password again";

  // A disconnects B on its devices screen: B's bar closes and says why.
  const std::size_t offs = b.count("sync bar: off");
  const std::size_t alerts = b.count("sync: alert shown over the main window");
  left = a.count("sync bar: 0 devices connected");
  a.click(a.size().first - P::kStatusButtonFromRight, -P::kStatusButtonFromBottom);
  ASSERT_TRUE(a.logged("sync: devices panel shown")) << a.errors();
  a.clickPanel(P::kDisconnectX, P::kDisconnectY);
  ASSERT_TRUE(a.logged("sync: asking before disconnecting a device")) << a.errors();
  a.clickPanel(P::kPageAlertOkX, P::kPageAlertOkY);
  ASSERT_TRUE(a.logged("sync: a connected device is to be disconnected")) << a.errors();
  EXPECT_TRUE(b.logged("the serving device disconnected this device")) << b.errors();
  EXPECT_TRUE(b.logged("sync bar: off", offs)) << b.errors();
  EXPECT_TRUE(b.logged("sync: alert shown over the main window", alerts)) << b.errors();
  EXPECT_TRUE(a.logged("sync bar: 0 devices connected", left)) << a.errors();
}

// A restarted serving device knows the joined device's token, as its table is saved, but not the address
// its calls come from. The joined device joins again by itself and its first call, the first sync, carries
// its newest records: long copies it made while the serving device was away come with it, together far
// more than a sign-in, and must still get through.
TEST_F(SyncTwoProgramsX11Test, ARejoinAfterTheServingDeviceRestartedBringsTheLongCopiesMadeMeanwhile) {
  const std::string cut = "bytes sent without getting in";
  Desk& a = *a_;
  Desk& b = *b_;
  const std::string network = startBoth();
  ASSERT_FALSE(HasFailure());
  serve(a);

  // B joins with the password, back on the join page opens its bar as a joined device, and syncs.
  // The join page shows once on the way to the password, and again once joined.
  const std::size_t pages = b.count("sync: join page shown") + 1;
  ASSERT_NO_FATAL_FAILURE(signIn(b, network, "pw"));
  ASSERT_TRUE(b.logged("sync: joined network " + network)) << b.errors();
  ASSERT_TRUE(a.logged("sync bar: 1 devices connected")) << a.errors();
  ASSERT_TRUE(b.logged("sync: join page shown", pages)) << b.errors();
  b.clickPanel(P::kRightItemX, P::kRightItemY);
  ASSERT_TRUE(b.logged("sync: the bar is open as a joined device")) << b.errors();
  textTravels(b, a, "copied on B before A restarts");

  // A quits. B's probes find nobody and B says the network closed; the user's OK ends B's session. Were A
  // back before B noticed, B's polls would just go on in the same session and no first sync would be
  // made again: a serving device away for longer than two probes is what makes B join anew.
  const std::size_t missed = b.count("sync client: the serving device missed");
  const std::size_t alerts = b.count("sync: alert shown over the main window");
  const std::size_t shown = b.count("Alert: came to rest shown");
  ASSERT_TRUE(a.program->quit(30000).has_value()) << a.errors();
  ASSERT_TRUE(b.logged("sync client: the serving device missed", missed)) << b.errors();
  ASSERT_TRUE(b.logged("sync: alert shown over the main window", alerts)) << b.errors();
  ASSERT_TRUE(b.logged("Alert: came to rest shown", shown)) << b.errors();
  const std::size_t hidden = b.count("Alert: came to rest hidden");
  b.keys({XK_Return});
  ASSERT_TRUE(b.logged("Alert: came to rest hidden", hidden)) << b.errors();

  // Meanwhile B copies long texts. Made in a session they would be pushed one by one; with none, only
  // the next first sync carries them, all in one call.
  constexpr int kLongCopies = 16;
  std::vector<std::string> longCopies;
  for (int n = 0; n < kLongCopies; ++n) {
    longCopies.push_back(longText(n));
    ASSERT_TRUE(xclipSet(b.display(), "UTF8_STRING", longCopies.back()));
    ASSERT_TRUE(b.logged("append sig=" + Vellisto_Chunk::md5HexDigest(longCopies.back()))) << b.errors();
  }

  // A again, on the same home: the user serves the network again, with the tokens it had given.
  const std::size_t launched = a.count("start-up: launching finished");
  const std::size_t connected = a.count("sync bar: 1 devices connected");
  a.program.reset();
  start(a, rootA_);
  ASSERT_TRUE(a.logged("start-up: launching finished", launched)) << a.errors();
  ASSERT_TRUE(a.openMainWindow()) << a.errors();
  serve(a);

  // B's join page finds the network and joins it with the token B kept, asking no password.
  const std::size_t asked = b.count("sync: password");
  const std::size_t rejoined = b.count("with its remembered token");
  const std::size_t opened = b.count("sync: the bar is open as a joined device");
  const std::size_t synced = b.count("first sync end");
  const std::size_t closed = b.count("the network closes");
  const std::size_t alertsBefore = b.count("sync: alert shown over the main window");
  toJoinPage(b);
  ASSERT_TRUE(b.logged("sync: joined network " + network + " with its remembered token", rejoined))
      << b.errors();
  b.clickPanel(P::kRightItemX, P::kRightItemY);
  ASSERT_TRUE(b.logged("sync: the bar is open as a joined device", opened)) << b.errors();

  // Each long copy reaches A, and A's answer reaches B: B syncs again, both ways. On a busy machine A's
  // gate may cut the big first call of an address it does not know yet; B makes a failed first sync again
  // every second, and that resend gets through. The limits are for a machine whose every core is busy.
  const auto arrived = [&] {
    const std::string log = a.errors();
    return std::count_if(longCopies.begin(), longCopies.end(), [&](const std::string& text) {
      return log.find("sync merge: appended " + Vellisto_Chunk::md5HexDigest(text)) != std::string::npos;
    });
  };
  EXPECT_TRUE(eventually([&] { return arrived() == kLongCopies; }, 120))
      << arrived() << " of " << kLongCopies << " long copies reached A. A said:\n"
      << linesWith(a.errors(), "sync server") << "B said:\n"
      << linesWith(b.errors(), "sync client");
  EXPECT_TRUE(b.logged("first sync end", synced, 120)) << "B said:\n"
                                                       << linesWith(b.errors(), "sync client") << "A said:\n"
                                                       << linesWith(a.errors(), "sync server");
  textTravels(a, b, "copied on A once it served again");
  // Whatever was cut, B's own resends brought it: B never gave up on the network nor told its user so.
  EXPECT_EQ(b.count("the network closes"), closed) << linesWith(a.errors(), cut) << "B said:\n"
                                                   << linesWith(b.errors(), "sync client");
  EXPECT_EQ(b.count("sync: alert shown over the main window"), alertsBefore) << b.errors();
  EXPECT_TRUE(a.logged("sync bar: 1 devices connected", connected)) << a.errors();
  EXPECT_EQ(b.count("sync: password"), asked) << "asked for the password again";
}

// Many adapters cannot advertise: A still serves (a device that knows the address reaches it), but an
// alert and the bar tell that nobody nearby can find the network.
TEST_F(SyncTwoProgramsX11Test, ANetworkBluetoothCannotAdvertiseIsServedAndTheUserIsTold) {
  bluez_.reset();
  dbustest::StandInBlueZ::Options options;
  options.canAdvertise = false;
  bluez_.emplace(system_.address(), options);
  ASSERT_TRUE(bluez_->ready());
  Desk& a = *a_;
  storeNetwork(rootA_.path() + "/home");
  start(a, rootA_);
  ASSERT_TRUE(a.logged("start-up: launching finished")) << a.errors();
  ASSERT_TRUE(a.openMainWindow()) << a.errors();
  serve(a);
  EXPECT_TRUE(a.logged("sync bar: serving, but not findable")) << a.errors();
  EXPECT_TRUE(a.logged("sync: message shown over the main window")) << a.errors();
  EXPECT_EQ(bluez_->seen().advertisements, 0);
  EXPECT_TRUE(listening(port_));
}

// A device nearby serves a network and answers the sign-in with a token no call can carry in its header
// (a line break in it). The program joins nothing, says why, and goes on keeping copies.
TEST_F(SyncTwoProgramsX11Test, ASignInAnsweredWithATokenNoCallCanCarryJoinsNothingAndCopiesGoOn) {
  test::SyncPeer peer({"VL_PEER_ADVERTISE=1", "DBUS_SYSTEM_BUS_ADDRESS=" + system_.address(),
                       "VELLISTO_SYNC_IFACE=lo", "VELLISTO_SYNC_PORT=" + std::to_string(port_)});
  ASSERT_TRUE(peer.started()) << peer.errors();
  ASSERT_EQ(peer.ask(Json{{"cmd", "sign_in_token"}, {"token", "token\nwith a line break"}})["ok"], true);
  Desk& b = *b_;
  start(b, rootB_);
  ASSERT_TRUE(b.logged("start-up: launching finished")) << b.errors();
  ASSERT_TRUE(b.openMainWindow()) << b.errors();

  ASSERT_NO_FATAL_FAILURE(signIn(b, peer.networkId(), "peer password")) << peer.errors();
  ASSERT_TRUE(b.logged("that is not plain printable text")) << b.errors();
  EXPECT_EQ(b.count("sync: joined network"), 0u);

  const std::string copied = "copied after a sign-in that joined nothing";
  ASSERT_TRUE(xclipSet(b.display(), "UTF8_STRING", copied));
  EXPECT_TRUE(b.logged("append sig=" + Vellisto_Chunk::md5HexDigest(copied))) << b.errors();
  EXPECT_FALSE(b.program->waitForExit(0).has_value()) << b.errors();
}

}  // namespace
}  // namespace vl::x11test
