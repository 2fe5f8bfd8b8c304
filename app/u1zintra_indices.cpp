// The main window's intensity and shade command: the window, made on first
// use and kept beside the main one.

#include "app/indiceswindow.h"
#include "app/u1zintra.h"
#include "platform/messages.h"

void TForm1::Indices1Click()
{
    platform::guarded(m_messages, this, [this] {
        if (!m_indices)
            m_indices = new IndicesWindow(m_messages, this);
        bringForward(m_indices);
    });
}
