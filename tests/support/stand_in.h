// Test helpers shared by the suites that fly an FMC or the navigation library: the simulator
// stand-in installed in-process and a GPS model whose number and text properties a test sets by
// name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/gps_model.h"
#include "sim/simulator.h"

namespace testsupport {

class FakeGpsModel : public sim::GpsModel {
  public:
    // Properties by name; a name set here is known to the directory.
    std::map<std::string, double>& numbers() { return values; }
    std::map<std::string, std::string>& strings() { return texts; }

    bool propertyId(const char* name, int32_t& id) override {
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                id = static_cast<int32_t>(i);
                return true;
            }
        }
        if (values.count(name) != 0 || texts.count(name) != 0) {
            names.emplace_back(name);
            id = static_cast<int32_t>(names.size() - 1);
            return true;
        }
        id = -1;
        return false;
    }
    const char* propertyName(int32_t id) override {
        return valid(id) ? names[static_cast<size_t>(id)].c_str() : nullptr;
    }
    void readNumber(int32_t id, double& out) override {
        out = valid(id) ? values[names[static_cast<size_t>(id)]] : 0.0;
    }
    void readText(int32_t id, const char*& out) override {
        out = nullptr;
        if (valid(id)) {
            auto found = texts.find(names[static_cast<size_t>(id)]);
            if (found != texts.end()) {
                out = found->second.c_str();
            }
        }
    }
    void writeNumber(int32_t id, double value) override {
        if (valid(id)) {
            values[names[static_cast<size_t>(id)]] = value;
        }
    }
    void writeText(int32_t id, const char* value) override {
        if (valid(id) && value != nullptr) {
            texts[names[static_cast<size_t>(id)]] = value;
        }
    }
    void update(const sim::AircraftState&) override {}

  private:
    bool valid(int32_t id) const { return id >= 0 && static_cast<size_t>(id) < names.size(); }
    std::map<std::string, double> values;
    std::map<std::string, std::string> texts;
    std::vector<std::string> names;
};

// Owns a stand-in simulator installed into the module's ImportTable for the test's lifetime.
class InstalledSimulator {
  public:
    InstalledSimulator() : InstalledSimulator(std::make_unique<FakeGpsModel>()) {}
    explicit InstalledSimulator(std::unique_ptr<FakeGpsModel> model) : gps(model.get()) {
        simulator = std::make_unique<sim::Simulator>(std::move(model));
        installed = simulator->install();
    }
    ~InstalledSimulator() { simulator->uninstall(); }

    sim::Simulator& operator*() { return *simulator; }
    sim::Simulator* operator->() { return simulator.get(); }
    FakeGpsModel& model() { return *gps; }
    bool ok() const { return installed; }

    double named(const char* name) const {
        double value = -1.0;
        if (!simulator->namedVariable(name, value)) {
            return -1.0;
        }
        return value;
    }

  private:
    FakeGpsModel* gps;
    std::unique_ptr<sim::Simulator> simulator;
    bool installed = false;
};

}  // namespace testsupport
