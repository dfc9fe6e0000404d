/*
 * Drives the display computer's periodic cycle and routes its key presses. Each update reads the
 * time, lets the page draw itself, then handles radios, the flight plan and pending activity, so
 * what a key changes shows at the next draw. The constructor leaves the line arrays null;
 * allocateLines must have succeeded before anything clears, recolours or reads lines. Drawing
 * colours and shown colours are separate: the latter are derived from the former and the
 * brightness.
 */
#include "fmc/fmc.h"

#include <cmath>
#include <cstring>
#include <new>

#include "gauge/log.h"
#include "gauge/simulator.h"
#include "nav/geo.h"
#include "textutil/bounded.h"

namespace fmc {

FMC::FMC() {
    // A failed allocation leaves the pointer null, which is why update and the destructor test it.
    gpsBridge = new (std::nothrow) nav::GpsBridge();
    gauge::setNamedVariable(kPresenceVariable, kPresenceValue);
}

FMC::~FMC() {
    gauge::setNamedVariable(kPresenceVariable, 0.0);
    if (gpsBridge != nullptr) {
        gpsBridge->detach();
        delete gpsBridge;
        gpsBridge = nullptr;
    }
    // Deleting null does nothing, so this also holds when allocateLines never ran or got only one
    // array.
    delete[] dataLines;
    delete[] labelLines;
    delete[] planWaypoints;
    dataLines = nullptr;
    labelLines = nullptr;
    planWaypoints = nullptr;
}

// Call once, as a second call would lose the first arrays. After a partial failure the destructor
// still frees the array that was obtained.
bool FMC::allocateLines() {
    dataLines = new (std::nothrow) ScreenLine[lineCount]();
    labelLines = new (std::nothrow) ScreenLine[lineCount]();
    return dataLines != nullptr && labelLines != nullptr;
}

void FMC::update() {
    now = gauge::readVarNumber(gauge::kSimulationTime);
    if (gpsBridge != nullptr) {
        gpsBridge->pollRequest();
    }
    renderPage();
    refreshRadioIdents();
    applyAutotune();
    // Limits the plan sync to about twice a second: after a sync at 12.0, the next runs in the
    // first update later than 12.5.
    if (lastPlanSync + 0.5 < now) {
        syncFlightPlan();
        lastPlanSync = now;
    }
    dispatchActivity();
}

void FMC::adjustBrightness(float step) {
    float sum = brightness + step;
    // Brightness stays within 0 to 1.8: 1.7 plus a step of 0.2 gives 1.8.
    if (sum >= 1.8f) {
        brightness = 1.8f;
    } else if (sum <= 0.0f) {
        brightness = 0.0f;
    } else {
        brightness = sum;
    }
    recomputeDisplayColours();
}

const char* FMC::getTitle() {
    return title;
}
const char* FMC::getScratchpad() {
    return scratchpad;
}
const char* FMC::getMessage() {
    return message;
}
// The index must lie within 0 to lineCount - 1, here and in the getters below.
const ScreenLine& FMC::getDataLine(int i) {
    return dataLines[i];
}
const ScreenLine& FMC::getLabelLine(int i) {
    return labelLines[i];
}
uint32_t FMC::getDataLineDisplayColour(int i) {
    return dataLines[i].displayColour;
}
uint32_t FMC::getDataLineColour(int i) {
    return dataLines[i].colour;
}
uint32_t FMC::getLabelLineDisplayColour(int i) {
    return labelLines[i].displayColour;
}
uint32_t FMC::getLabelLineColour(int i) {
    return labelLines[i].colour;
}
uint32_t FMC::getExtraDisplayColour1() {
    return extraColours[0].displayColour;
}
uint32_t FMC::getExtraDisplayColour2() {
    return extraColours[1].displayColour;
}
uint32_t FMC::getExtraDisplayColour3() {
    return extraColours[2].displayColour;
}

// Scales each of the three low bytes by the brightness, clamps it to 10 to 255 and drops the
// fraction; the top byte comes out zero. At brightness 0.5, 0x00FF00 becomes 0x0A7F0A: 127.5 is
// cut to 127, and the zero bytes rise to 10.
uint32_t FMC::scaleColour(uint32_t colour) {
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        double x = static_cast<double>((colour >> shift) & 0xFFu) * brightness;
        if (x <= 10.0) {
            x = 10.0;
        } else if (x >= 255.0) {
            x = 255.0;
        }
        result |= static_cast<uint32_t>(x) << shift;
    }
    return result;
}

void FMC::recomputeDisplayColours() {
    for (uint32_t i = 0; i < lineCount; ++i) {
        dataLines[i].displayColour = scaleColour(dataLines[i].colour);
        labelLines[i].displayColour = scaleColour(labelLines[i].colour);
    }
    for (ExtraColour& extra : extraColours) {
        extra.displayColour = scaleColour(extra.colour);
    }
}

void FMC::typeCharacter(char c) {
    // What is typed is shown: delete mode, which hides the scratchpad, ends.
    deleteMode = false;
    size_t n = std::strlen(scratchpad);
    // Keeps one byte for the terminator: at 49 characters further typing is ignored.
    if (n < sizeof scratchpad - 1) {
        scratchpad[n] = c;
        scratchpad[n + 1] = '\0';
    }
}

bool FMC::isDeleteMode() {
    return deleteMode;
}

void FMC::setMessage(const char* text) {
    textutil::copyText(message, text);
}

bool FMC::dismissMessage() {
    if (message[0] == '\0') {
        return false;
    }
    message[0] = '\0';
    return true;
}

bool FMC::removeLastCharacter() {
    size_t n = std::strlen(scratchpad);
    if (n == 0) {
        return false;
    }
    scratchpad[n - 1] = '\0';
    return true;
}

void FMC::toggleAutotune() {
    if (autotuneOn) {
        // Clearing the done flag lets the next switch-on tune again.
        autotuneDone = false;
        autotuneOn = false;
    } else if (ilsFrequency > 0.0f) {
        autotuneOn = true;
    } else {
        setMessage("ENTER ILS FREQ");
    }
}

void FMC::applyAutotune() {
    // Without a plan there is no destination to come near: the remaining distance reads 0.
    if (autotuneDone || !autotuneOn || !planActive || !(totalDistance < 30.0f)) {
        return;
    }
    if (ilsFrequency > 0.0f) {
        gauge::triggerKeyEvent(gauge::kNav1RadioSet, nav::bcd16FromMhz(ilsFrequency));
    }
    // A course of 0 is valid; the initial -1 means none was entered.
    if (ilsCourse >= 0) {
        gauge::triggerKeyEvent(gauge::kVor1Set, static_cast<uint32_t>(ilsCourse));
    }
    // Tunes once, so later updates don't override a radio the pilot retunes.
    autotuneDone = true;
}

// Sets only the drawing colour; displayColour keeps its old value until recomputeDisplayColours
// runs.
void FMC::clearLines(ScreenLine* lines, uint32_t colour) {
    for (uint32_t i = 0; i < lineCount; ++i) {
        lines[i].text[0] = '\0';
        lines[i].colour = colour;
    }
}

void FMC::clearDataLines() {
    clearLines(dataLines, kGreen);
}

void FMC::clearLabelLines() {
    clearLines(labelLines, kGreen);
}

void FMC::clearScreen() {
    // Every page writes its own title: a page that has none shows none.
    title[0] = '\0';
    clearDataLines();
    clearLabelLines();
}

Screen FMC::screen() {
    return Screen(title, sizeof title, dataLines, labelLines, nullptr);
}

void FMC::pressKey(const KeyPress& key) {
    switch (key.kind) {
        case KeyPress::Kind::Clear:
            clearKey();
            break;
        case KeyPress::Kind::Character:
            typeCharacter(key.character);
            break;
        case KeyPress::Kind::LineSelect:
            // Keys outside the allocated lines are dropped, so lineSelect can use the number as a
            // line index.
            if (key.lineKey >= 0 && key.lineKey < static_cast<int>(lineCount)) {
                lineSelect(key.lineKey);
            }
            break;
        case KeyPress::Kind::Function:
            functionKey(key.function);
            break;
        case KeyPress::Kind::None:
            break;
    }
}

}  // namespace fmc
