// Acting on a modal dialog from inside its own event loop, as a user would.
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

namespace palvenor::qt::test {

// Once a modal dialog of type T is up, runs inspect on it (which must close it).
template <typename T>
void WhenModal(std::function<void(T*)> inspect) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, inspect] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            inspect(dialog);
        }
    });
    timer->start(10);
}

}  // namespace palvenor::qt::test
