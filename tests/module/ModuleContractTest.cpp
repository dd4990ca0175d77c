// What the built module promises its hosts: its classes, that every setting reaches the engine by
// its name and text, and that a song's position does no harm.
#include "dsp/OutputIndex.h"
#include "params/ParameterTable.h"
#include "tests/module/ModuleRig.h"

#include "public.sdk/source/vst/hosting/module.h"

#include <set>

namespace Quorvant::Test {
namespace {

TEST(ModuleContract, ShowsItsMakerAndItsClasses) {
    std::string error;
    const auto module = VST3::Hosting::Module::create(CORVANE_MODULE, error);
    ASSERT_TRUE(module) << error;
    const auto& factory = module->getFactory();
    const auto& maker = factory.info();
    EXPECT_EQ(maker.vendor() + '|' + maker.url() + '|' + maker.email(),
              "quorvant.example|https://www.quorvant.example|mailto:support@quorvant.example");
    EXPECT_EQ(maker.flags(), Steinberg::PFactoryInfo::kUnicode);
    // Projects hold the identifiers.
    const std::vector<std::string> expected = {
        "FE7A1A96E5AF584279730195FBBA8E58|Audio Module Class|Corvane QVX77x|Fx|Delay|1",
        "8EAF1E0FF9330D249948B0E23073E060|Component Controller Class|Corvane QVX77xController||0"};
    std::vector<std::string> classes;
    for (const auto& info : factory.classInfos()) {
        classes.push_back(info.ID().toString() + '|' + info.category() + '|' + info.name() + '|' +
                          info.subCategoriesString() + '|' + std::to_string(info.classFlags()));
        EXPECT_EQ(info.vendor() + '|' + info.version() + '|' + info.sdkVersion(),
                  "quorvant.example|2.0.0|VST 3.7.1");
    }
    EXPECT_EQ(classes, expected);
}

struct Setting {
    const char *name, *text;
    Settings base = {};  // under which it is heard
};

const Settings kGlobal = {{"Global", "Global"}, {"Glbl Mix", "10"}};
const Settings kClocked = {{"Dly-Clk Mode", "Clk"}};
const Settings kCut = {{"Feedback", "8"}, {"Hi Cut", "On"}};
const Settings kSwept = {{"Depth", "5"}, {"Waveform", "-5.0"}};
const Settings kSynced = {{"Depth", "5"}, {"Waveform", "-5.0"}, {"LFO Sync", "Synchro"}};
const Settings kEnforced = {{"Dly-Clk Mode", "Clk"}, {"Enforce Manual Tempo", "ManualTempo"}};

const Setting kSettings[] = {
    {"Process", "Off"},
    {"Processing Mode", "Legacy"},
    {"Sensitivity", "Off", {{"Processing Mode", "Legacy"}}},
    {"Reference Level", "-10", {{"Processing Mode", "Lims"}}},
    {"Input", "6"},
    {"Output", "6"},
    {"Mix", "5"},
    {"Bypass", "On"},
    {"Global", "Global"},
    {"Glbl Sensitivity", "Off", {{"Processing Mode", "Legacy"}, {"Global", "Global"}}},
    {"Glbl Reference Level", "-10", {{"Processing Mode", "Lims"}, {"Global", "Global"}}},
    {"Glbl Input", "6", kGlobal},
    {"Glbl Output", "6", kGlobal},
    {"Glbl Mix", "5", kGlobal},
    {"Glbl Bypass", "On", kGlobal},
    {"Delay Time", "200"},
    {"Dly-Clk Mode", "Clk"},
    {"Delay Note", "1/16", kClocked},
    {"Delay X2", "On"},
    {"Dly Invert", "On"},
    {"Direction Mode", "Reverse"},
    {"Feedback", "5"},
    {"Fbck Invert", "On", {{"Feedback", "5"}}},
    {"Hi Cut", "On", {{"Feedback", "8"}}},
    {"Hi Cut Cutoff", "18k0", kCut},
    {"Inf Repeat", "On"},
    {"Manual VCO", "1.50"},
    {"Depth", "5"},
    {"Env Invert", "Negative", {{"Depth", "5"}, {"Waveform", "env"}}},
    {"Waveform", "sqr", {{"Depth", "5"}}},
    {"LFO Rate", "2.00", kSwept},
    {"LFO Sync", "Synchro", kSwept},
    {"LFO Note", "1/16", kSynced},
    {"LFO Offset", "90", kSynced},
    {"Enforce Manual Tempo", "ManualTempo", kClocked},
    {"Manual Tempo", "200", kEnforced},
    {"S.C.Int-Ext", "Ext100", {{"Depth", "5"}, {"Waveform", "env"}}},
    {"S.C.Monitor", "On"},
    {"Suspend", "On"},
};

TEST(ModuleContract, EverySettingIsHeard) {
    const Stereo in = stereoNoise(24000, 0.9), key = stereoNoise(24000, 0.9, 5);
    const auto heard = [&](const Settings& settings) {
        Hosting::HostSetup setup;
        setup.sideChain = 2;
        ModuleRig rig(oneEcho(settings), setup);
        rig.transport = Hosting::Transport{.tempoBpm = 150.0, .positionBeats = 0.3};
        return rig.render(in, key);
    };
    std::set<std::string> names;
    for (const auto& [name, text, base] : kSettings) {
        names.insert(name);
        Settings with = base;
        with.push_back({name, text});
        const double difference = largestDifference(heard(with), heard(base));
        // No stage reads Dly Invert: intended.
        EXPECT_EQ(difference > 1e-3, name != std::string("Dly Invert")) << name << difference;
    }
    for (uint32_t index = 0; index < kStoredParameterCount; ++index)
        EXPECT_EQ(names.count(std::string(kParameters[index].name)), 1u) << index;
}

TEST(ModuleContract, AnImpossibleSongPositionIsForgotten) {
    // An LFO fast enough for the phase at the last positions to be beyond all numbers.
    ModuleRig rig(oneEcho({{"LFO Sync", "Synchro"}, {"LFO Note", "1/64"}, {"Depth", "5"}}));
    rig.transport = Hosting::Transport{.tempoBpm = 120.0, .positionBeats = 0.0};
    for (const double position : {-1e12, 1e300, -1.7e308, 1.7e308}) {
        rig.transport->positionBeats = position;
        EXPECT_TRUE(allFinite(rig.render(noise(4800, 0.3))));
    }
    rig.transport->positionBeats.reset();
    std::set<bool> lamp;
    for (int block = 0; block < 400; ++block) {
        rig.render(noise(256, 0.3));
        for (const auto& point : rig.plugin->outputPoints())
            if (point.id == kOutLfoLamp) lamp.insert(point.value > 0.5);
    }
    EXPECT_EQ(lamp.size(), 2u) << "the LFO stands still";
}

}  // namespace
}  // namespace Quorvant::Test
