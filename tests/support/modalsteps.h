// Answering the modal windows a GUI test opens: each window is recognised by its objectName and
// handed to the step registered for that name; a window without a step is closed with Storno.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <map>

namespace kodex::testing {

using tmodalstep = std::function<void(QDialog*)>;

// Runs work while the modal windows it opens are answered by steps; the name of every window
// met is appended to seen, once each time a step runs on it.
inline void answerModals(const std::function<void()>& work,
                         const std::map<QString, tmodalstep>& steps, QStringList& seen) {
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        seen << dialog->objectName();
        const auto it = steps.find(dialog->objectName());
        if (it == steps.end())
            dialog->reject();
        else
            it->second(dialog);
    });
    timer.start();
    work();
    timer.stop();
}

}  // namespace kodex::testing
