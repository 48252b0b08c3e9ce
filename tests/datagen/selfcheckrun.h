// The self-check of test mode over a finished data database, run the way kodex-cli check runs
// it: the data module opens the data folder and builds its registers, and the engine's check
// writes a real protocol file. The generator's tests use it to show that what the publisher's
// tools write passes the program's own check.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/counters.h"
#include "core/interaction.h"
#include "core/protocol.h"
#include "core/startup.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/testrun.h"
#include "viewer/selfcheck.h"

namespace kodex::datagen {

// The lines of a protocol that report findings, whatever step wrote them: errors of the
// provision rules and the checker ("Chyba: ..."), shared pictures, links that cannot be
// followed, versions that cannot be opened or hold too many tables, exceptions.
inline QStringList protocolFindings(const QString& protocol) {
    static const QRegularExpression finding(
        QStringLiteral("Chyba|je použit vícekrát|Odkaz se nepodařilo vybavit|Nemohu otevřít|"
                       "Příliš mnoho tabulek|Exception|Kvirodif"));
    QStringList lines;
    for (const QString& line : protocol.split(QLatin1Char('\n')))
        if (line.contains(finding)) lines << line;
    return lines;
}

// Runs the self-check over the data database in dataFolder (PREDPISY.FDB) with the protocol
// at protocolPath and returns the protocol's text. The environment must be a test's own
// (TestEnv): the data module keeps its profile and temporary databases there. An empty text
// and a test failure when the data module cannot open the folder.
inline QString runSelfCheck(const QString& dataFolder, const QString& protocolPath) {
    {
        tprotocol protocol(protocolPath, QDateTime::currentDateTime());
        tprotocolinteraction interaction(protocol);
        tinteractionscope scope(interaction);
        list::tdatasettings settings;
        settings.saveAtExit = false;
        settings.countUsage = false;
        const tstartup startup = tstartup::compute({QStringLiteral("-d=") + dataFolder});
        tstartup::current() = startup;
        auto data = std::make_unique<list::Tdata>(startup, interaction, nullptr, settings);
        if (!data->create()) {
            ADD_FAILURE() << "the data module cannot open " << dataFolder.toStdString();
            return {};
        }
        tusagecounters counters;
        list::tselfcheckcontext context;
        context.data = &data->tadata;
        context.registers = &list::registers();
        context.today = data->today;
        context.protocol = &protocol;
        context.counters = &counters;
        list::runSelfCheck(viewer::selfCheckSteps(), context);
        protocol.close(QDateTime::currentDateTime());
    }
    QFile file(protocolPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace kodex::datagen
