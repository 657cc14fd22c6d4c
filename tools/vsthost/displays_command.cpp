#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "commands.h"

// Sets parameters one after another and shows the display text the plug-in gives for each. Every
// line of the values file is "INDEX STEP STEPS": the host value sent is STEP / (STEPS - 1).
int displaysCommand(const Arguments& args) {
    if (!checkOptions(args, {"values"})) return 2;
    std::ifstream values(args.text("values", ""));
    if (!values) {
        std::fprintf(stderr, "displays needs a readable --values file\n");
        return 2;
    }
    PluginLibrary plugin;
    if (!openPlugin(args, plugin)) return 1;
    plugin.dispatch(effOpen);
    AEffect* effect = plugin.effect();
    std::string line;
    while (std::getline(values, line)) {
        std::istringstream fields(line);
        int32_t index = 0, step = 0, steps = 0;
        if (!(fields >> index >> step >> steps) || steps < 2) continue;
        effect->setParameter(effect, index, static_cast<float>(step) / static_cast<float>(steps - 1));
        std::printf("parameter %d step %d: %s\n", index, step, askText(plugin, effGetParamDisplay, index).c_str());
    }
    plugin.close();
    return 0;
}
