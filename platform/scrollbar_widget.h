// The Qt widget of one scroll bar of a window (see scrollbar.h).
#pragma once
#include "platform/scrollbar.h"

#include <QScrollBar>

// The widget of one bar of a window. It shows the window's numbers and
// never moves on its own: a click or drag becomes a message, and the window
// answers with SetScrollPos as on the original system.
class ScrollBarWidget : public QScrollBar {
  public:
    ScrollBarWidget(HWND hwnd, int bar, QWidget* parent);
    // Takes the window's range, position and page.
    void refresh();

  private:
    void onAction(int action);
    void send(int code, int pos);
    HWND hwnd_;
    int bar_;
    bool refreshing_ = false;
};
