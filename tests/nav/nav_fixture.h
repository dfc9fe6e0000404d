// Shared set-up of the navigation suites: the simulator stand-in installed in-process and a
// minimal look that draws the shared pages.
#pragma once

#include <cstring>
#include <memory>
#include <utility>

#include "fmc/fmc.h"
#include "fmc/text.h"
#include "sim/simulator.h"

namespace navtest {

// A look with no pages of its own: it draws the shared ones and routes their keys.
class TestLook : public fmc::FMC {
  public:
    TestLook() {
        allocateLines();
        fmc::copyText(entrySeparator, "/");
        fmc::copyText(turnPointName, "T/P");
        currentPage = fmc::kDataIndexPage;
        previousPage = currentPage;
        clearScreen();
    }
    bool highlightFirstLine() override { return false; }
    void lineSelect(int key) override {
        if (currentPage == fmc::kDataIndexPage) {
            dataIndexKey(key);
        } else if (currentPage == fmc::kAirportPage) {
            airportPageKey(key);
        }
    }
    void clearKey() override {}
    void renderPage() override {
        clearScreen();
        switch (currentPage) {
            case fmc::kDataIndexPage:
                renderDataIndex();
                break;
            case fmc::kNavaidPage:
                renderNavaid();
                break;
            case fmc::kAirportPage:
                renderAirport();
                break;
            case fmc::kRunwaysPage:
                renderRunways();
                break;
            case fmc::kComsPage:
                renderComs();
                break;
            default:
                break;
        }
        previousPage = currentPage;
    }
    void type(const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            typeCharacter(*c);
        }
    }
    const char* data(int i) const { return dataLines[i].text; }
    const char* label(int i) const { return labelLines[i].text; }
    void setNow(double seconds) { now = seconds; }
};

// The stand-in simulator installed into the module's import table for a test's lifetime.
class Installed {
  public:
    Installed() : simulator(std::make_unique<sim::Simulator>()) { ok = simulator->install(); }
    explicit Installed(std::unique_ptr<sim::GpsModel> model)
        : simulator(std::make_unique<sim::Simulator>(std::move(model))) {
        ok = simulator->install();
    }
    ~Installed() { simulator->uninstall(); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

    sim::Simulator* operator->() { return simulator.get(); }
    sim::Simulator& operator*() { return *simulator; }
    double named(const char* name) const {
        double value = 0.0;
        return simulator->namedVariable(name, value) ? value : -12345.0;
    }
    bool ok = false;

  private:
    std::unique_ptr<sim::Simulator> simulator;
};

}  // namespace navtest
