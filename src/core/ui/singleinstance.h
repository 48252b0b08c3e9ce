// One running program per user: the first instance listens on a local socket named after the
// main window, "Tfkodex", in the user's private temporary folder; a second instance finds it
// there, asks it to come to the front and exits before it creates any window.
//
// The socket lives in the private temporary folder so that only the same user can reach it and
// so that tests that give each process its own TMPDIR keep their processes apart.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace kodex::ui {

class tsingleinstance : public QObject {
    Q_OBJECT

  public:
    explicit tsingleinstance(QObject* parent = nullptr);
    ~tsingleinstance() override;

    // The socket of a private temporary folder: folder + "/Tfkodex".
    static QString socketPath(const QString& privateFolder);

    enum class tclaim {
        first,    // no other instance: this one now listens
        running,  // another instance runs and was asked to come to the front
        failed,   // the socket could not be created; the program runs without the check
    };
    // Asks an instance listening at path to come to the front; when none answers, listens at
    // path itself (a socket left behind by a crashed instance is replaced). Two instances
    // started at the same moment may both become first.
    tclaim claim(const QString& path);

    // Connects to an instance at path and sends the request to come to the front. Returns
    // whether an instance took it within timeoutMs.
    static bool askToComeToFront(const QString& path, int timeoutMs = 2000);

    bool listening() const;

  Q_SIGNALS:
    // A second instance asked this one to come to the front.
    void comeToFront();

  private:
    bool listen(const QString& path);
    void readRequest();

    QLocalServer* server_ = nullptr;
};

}  // namespace kodex::ui
