// The interface tables of xdg_activation_v1, as wayland-scanner writes them from the protocol's
// XML, compiled with the rest of the program.
#include "xdg-activation-v1-client-protocol.h"

#include "xdg-activation-v1-protocol.c"
