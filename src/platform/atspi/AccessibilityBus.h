#pragma once

namespace zv {

// The desktop's accessibility bus, asked over the session bus: whether it runs, and the toolkits' switch that has
// them expose their widgets on it.
class AccessibilityBus
{
public:
    // org.a11y.Bus answers with an address within `timeoutMs`.
    static bool isReachable(int timeoutMs = 1000);
    // Asks toolkits to expose their widgets' text (org.a11y.Status.IsEnabled); false when nobody took it.
    static bool enableToolkitAccessibility(int timeoutMs = 1000);
};

} // namespace zv
