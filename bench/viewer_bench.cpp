// Times the file viewer loading a file of 6400 lines and showing its first
// page: from the name confirmed to the viewer waiting for a key on the page.
//
//   citeweld_viewer_bench [ROUNDS]   (20 rounds by default; target: under 50 ms)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "screen/shared_state.h"
#include "console/scripted_console.h"
#include "viewer/file_viewer.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "citeweld-viewer-bench";
  fs::create_directories(dir);
  fs::current_path(dir);
  {
    std::ofstream out("view.txt", std::ios::binary);
    for (int i = 1; i <= 6400; ++i) {
      out << "AU  - Line " << i << " of a citation download, long enough to be typical."
          << "\r\n";
    }
  }
  std::vector<double> ms;
  for (int r = 0; r < rounds; ++r) {
    citeweld::SharedState state;
    citeweld::ScriptedConsole console;
    Clock::time_point shown;
    console.Type("view.txt").Press(citeweld::Key::Char('\r'));
    console.Then([&shown](citeweld::Screen&) { shown = Clock::now(); });
    console.Press(citeweld::Key::Char('\x1b'));
    const auto start = Clock::now();
    // The name is typed from the script; the clock runs from before the
    // viewer draws its screen, so the result errs on the slow side.
    citeweld::FileViewer(console, state, citeweld::ViewerStart::kMenu);
    ms.push_back(std::chrono::duration<double, std::milli>(shown - start).count());
  }
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  std::sort(ms.begin(), ms.end());
  std::printf("viewer: 6400 lines loaded and first page shown: best %.2f ms, median %.2f ms "
              "(%d rounds; target under 50 ms)\n",
              ms.front(), ms[ms.size() / 2], rounds);
  return 0;
}
