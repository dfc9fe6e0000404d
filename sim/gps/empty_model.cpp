// A GPS module that knows no property: every read gives 0 / null.
#include "sim/gps_model.h"

namespace sim {

namespace {
class EmptyGpsModel final : public GpsModel {
  public:
    bool propertyId(const char*, int32_t& id) override {
        id = -1;
        return false;
    }
    const char* propertyName(int32_t) override { return nullptr; }
    void readNumber(int32_t, double& out) override { out = 0.0; }
    void readText(int32_t, const char*& out) override { out = nullptr; }
    void writeNumber(int32_t, double) override {}
    void writeText(int32_t, const char*) override {}
    void update(const AircraftState&) override {}
};
}  // namespace

std::unique_ptr<GpsModel> createGpsModel() {
    return std::make_unique<EmptyGpsModel>();
}

}  // namespace sim
