#pragma once

#include "ServiceEnvironment.h"

#include <memory>

namespace zv {

class Review;
class ReviewView;
class UXWindow;

// The review window, "Write a Review": made on the first opening and kept for the process, so the stars, name,
// text and last message survive closing. Closing only hides it; a submission in flight still completes.
class ReviewWindow
{
public:
    ReviewWindow(Review& review, ServiceEnvironment environment);
    ~ReviewWindow();

    // Shows the window centred on the screen (the first time) and brings it to the front.
    void show();
    void close();

    UXWindow* window() const { return m_window.get(); }
    ReviewView* view() const { return m_view; }
    // The window with its view, made now when it was not yet.
    UXWindow* make();

private:
    Review& m_review;
    ServiceEnvironment m_environment;
    std::unique_ptr<UXWindow> m_window;
    ReviewView* m_view = nullptr;
};

} // namespace zv
