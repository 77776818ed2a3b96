#pragma once

#include "platform/Keychain.h"

#include <glib.h>

namespace zv {

// What a failed Secret Service call means for the user, from libsecret's error. `cancelledByUs`: the caller's own
// time limit cancelled the call, which is a keyring that did not answer rather than a prompt the user dismissed.
Keychain::Problem problemOf(const GError* error, bool cancelledByUs = false);

} // namespace zv
