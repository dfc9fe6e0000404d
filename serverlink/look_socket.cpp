/*
 * Implements the server link once for both looks, as a template over the look's FMC class. What
 * differs, the key letter and the page builder, comes from the Look specialization chosen at
 * compile time. Pages are built from the active FMC only while it is valid and of this look's
 * class.
 */
#include "serverlink/look_socket.h"

#include "airbus/airbus_fmc.h"
#include "boeing/boeing_fmc.h"
#include "gauge/module_state.h"
#include "serverlink/key_message.h"
#include "serverlink/page_message.h"

namespace serverlink {

namespace {

// All that tells the looks apart on the link: the letter of their key words and their page
// message.
template <class LookFmc>
struct Look;

template <>
struct Look<airbus::AirbusFMC> {
    static constexpr char letter = kAirbusLetter;
    static constexpr auto buildPage = &buildAirbusPage;
};

template <>
struct Look<boeing::BoeingFMC> {
    static constexpr char letter = kBoeingLetter;
    static constexpr auto buildPage = &buildBoeingPage;
};

template <class LookFmc>
LookFmc* activeLookFmc() {
    auto* fmc = dynamic_cast<LookFmc*>(gauge::activeFmc);
    return fmc != nullptr && fmc->valid() ? fmc : nullptr;
}

}  // namespace

template <class LookFmc>
LookSocket<LookFmc>::LookSocket(uint16_t port) : SocketManager(port) {
    start();
}

template <class LookFmc>
LookSocket<LookFmc>::~LookSocket() {
    // Stops the receive thread while this class's overrides are still in place. The derived
    // classes have already called stop() by then, so it must bear a second call.
    stop();
}

template <class LookFmc>
fmc::FMC* LookSocket<LookFmc>::lookFmc() {
    return activeLookFmc<LookFmc>();
}

template <class LookFmc>
void LookSocket<LookFmc>::sendPage(bool force) {
    if (!connected) {
        return;
    }
    LookFmc* fmc = activeLookFmc<LookFmc>();
    if (fmc == nullptr) {
        return;
    }
    sendBuiltPage(force, Look<LookFmc>::buildPage(*fmc, pageBuffer, sizeof pageBuffer));
}

template <class LookFmc>
void LookSocket<LookFmc>::handleKey(const char* text) {
    handleKeyMessage(text, Look<LookFmc>::letter);
}

// The member definitions are visible only here, so each look needs its instantiation here,
// matching the extern declarations in the header.
template class LookSocket<airbus::AirbusFMC>;
template class LookSocket<boeing::BoeingFMC>;

}  // namespace serverlink
