#include "shell/program.h"

#include "platform/graph/bgi.h"
#include "shell/run_menu.h"

namespace qv {

std::int16_t GraphDriver = 0;
std::int16_t GraphMode = 0;

std::int16_t DetectSvgaMode() {
    return 4;
}

int RunProgram() {
    // Installing comes first: registration finds the driver entry by its name.
    InstallUserDriver("SVGA256", DetectSvgaMode);
    RegisterBGIdriver(kSvga256DriverImage);
    GraphDriver = 0;
    InitGraph(GraphDriver, GraphMode, "");
    RunMenu();
    CloseGraph();
    RestoreCrtMode();
    return 0;
}

}  // namespace qv
