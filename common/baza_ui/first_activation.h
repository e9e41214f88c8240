// The first activation of a window: the moment a program's work starts by
// itself. Later activations, when the window gets the focus back, start nothing.
#pragma once

#include <QEvent>

namespace baza {

class FirstActivation {
  public:
    // True for the window's first WindowActivate event only.
    bool isFirst(const QEvent* event) {
        if (event->type() != QEvent::WindowActivate || seen_)
            return false;
        seen_ = true;
        return true;
    }

  private:
    bool seen_ = false;
};

} // namespace baza
