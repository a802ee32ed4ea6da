// clang-format off
// gtest before any X11 header: Xlib's macros (None, Bool, Status) would break its headers.
#include <gtest/gtest.h>
// clang-format on
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "VLEngine/doc/bigdoc/DocChainLoader.h"
#include "VLEngine/doc/bigdoc/Vellisto_BigDoc.h"
#include "support/ProgramUnderTest.h"
#include "support/X11TestSupport.h"

namespace vl::x11test {
namespace {

// The records a start finds in the home's data folder, journals replayed.
std::vector<std::string> recordsOnDisk(const std::string& home) {
  const DocChain chain = DocChainLoader::loadFolder(home + "/.vellisto/data", nullptr);
  std::vector<std::string> out;
  for (auto doc = chain.head; doc; doc = doc->next()) {
    for (const auto& chunk : doc->chunks()) {
      if (chunk) out.push_back(chunk->context());
    }
  }
  return out;
}

// The session ends, taking the X server with it, while copies wait in memory for a disk that refuses
// them. The program ends as a stop ends it, whichever of its threads finds the connection gone: one last
// write, then the report of what the disk did not take, in its exit status too. Had the disk come back
// meanwhile, every copy is there at the next start.
TEST(DisplayGoneTest, TheXServerGoingAwayEndsWithTheLastWriteAndItsReport) {
  if (!std::filesystem::exists(Program::path())) VL_SKIP_WITHOUT_DESKTOP("build the vellisto target first");
  struct Case {
    const char* name;
    bool diskBack;
  };
  for (const Case& c : {Case{"the disk still refuses", false}, Case{"the disk takes them again", true}}) {
    SCOPED_TRACE(c.name);
    // A server of its own: it goes away.
    XvfbServer server;
    struct Stop {
      XvfbServer& server;
      ~Stop() { server.stop(); }
    } stop{server};
    const std::string display = server.displayName();
    if (display.empty()) VL_SKIP_WITHOUT_DESKTOP(server.skipReason());
    test::TempDir root("vl-display-gone");
    Program program(root.path(), display, {"VELLISTO_LOG=debug"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.logged("start-up: launching finished")) << program.errors();
    ASSERT_TRUE(program.logged("capture: the clipboard tells of each change")) << program.errors();
    auto copy = [&](const std::string& text) {
      const std::size_t stored = program.count("append sig=");
      return xclipSet(display, "UTF8_STRING", text) && program.logged("append sig=", stored);
    };
    ASSERT_TRUE(copy("copied while the disk took it")) << program.errors();

    // The data folder goes and a file takes its place: nothing is written there, not even a journal.
    const std::string data = program.home() + "/.vellisto/data";
    std::filesystem::remove_all(data);
    std::ofstream(data) << "in the way";
    const std::vector<std::string> waiting = {"waits 1", "waits 2", "waits 3", "waits 4", "waits 5"};
    for (const std::string& text : waiting) ASSERT_TRUE(copy(text)) << text << "\n" << program.errors();
    ASSERT_TRUE(program.logged("changes wait only in memory")) << program.errors();
    if (c.diskBack) std::filesystem::remove(data);

    server.stop();
    const std::optional<int> status = program.waitForExit(kProgramAnswerMs);
    ASSERT_TRUE(status.has_value()) << "still running after its display went away\n" << program.errors();
    const std::string log = program.errors();
    EXPECT_NE(log.find("lost the connection to the X display"), std::string::npos) << log;
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status << "\n" << log;
    if (c.diskBack) {
      EXPECT_EQ(WEXITSTATUS(*status), 0) << log;
      EXPECT_NE(log.find("vellisto: stopped\n"), std::string::npos) << log;
      std::vector<std::string> expected = {"copied while the disk took it"};
      expected.insert(expected.end(), waiting.begin(), waiting.end());
      EXPECT_EQ(recordsOnDisk(program.home()), expected);
    } else {
      EXPECT_EQ(WEXITSTATUS(*status), 5) << log;
      EXPECT_NE(
          log.find("vellisto: stopped with 5 changes of the history the disk did not take; they are lost"),
          std::string::npos)
          << log;
    }
  }
}

}  // namespace
}  // namespace vl::x11test
