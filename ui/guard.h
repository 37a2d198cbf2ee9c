#pragma once

// The error boundary. Qt cannot carry an exception through its event loop, so every
// user action (menu item, key, button, double click) runs through Guard: a database or
// file error shows its own message in a critical box and the action stops where it
// failed; whatever was written before stays written, and the program goes on.

#include "ui/messages.h"

#include <exception>
#include <utility>

class QWidget;

namespace tarvio {

QString ErrorText(const std::exception &e);

template <typename F> bool Guard(QWidget *parent, F &&action)
{
    try {
        std::forward<F>(action)();
        return true;
    } catch (const std::exception &e) {
        TMessages::Error(parent, ErrorText(e));
    }
    return false;
}

} // namespace tarvio
