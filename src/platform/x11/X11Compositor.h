#pragma once

#include "platform/Compositor.h"

namespace zv {

// A compositing manager runs on X11 when some client owns the selection _NET_WM_CM_S<screen> (EWMH). Asked on Qt's
// own X connection each time, since managers come and go while we run.
class X11Compositor final : public Compositor
{
public:
    bool isActive() const override;
};

} // namespace zv
