// The self-check of test mode.
#include "viewer/selfcheck.h"

#include "core/helpers.h"
#include "core/protocol.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "viewer/loader.h"

namespace kodex::viewer {

namespace {

QString messageOf(const std::exception& e) {
    if (const auto* dbError = dynamic_cast<const db::Error*>(&e)) return dbError->message();
    return QString::fromLocal8Bit(e.what());
}

}  // namespace

tselfcheck::tselfcheck(const tviewercontext& context, std::function<void(const QString&)> caption)
    : context_(context),
      caption_(std::move(caption)),
      log_(*context.protocol),
      checker_(log_, databasePictureProbe(*context.data)) {}

void tselfcheck::checkProvisions() {
    tprotocol& protocol = *context_.protocol;
    const list::tregisters& regs = *context_.registers;
    db::Statement st(*context_.data);
    st.execute(QStringLiteral(
        "select ID, KODEX, NAZEV, CESTA, DRUHTEXTU, TEXT, FORMAT from USTANOVENI order by ID"));
    while (st.next()) {
        const auto id = static_cast<qint32>(st.getInt(0));
        const auto act = static_cast<qint32>(st.getInt(1));
        const QString name = st.getString(2);
        const QString path = st.getString(3);
        const QString kind = st.getString(4);
        if (caption_) caption_(path);
        // One pass over the placeholders: names and paths are the publisher's text and may
        // themselves hold "%1".
        const QString header =
            QStringLiteral("IDU  : %1     Druh textu: %2\r\nPředpis: %3\r\nNázev: %4\r\nCesta: %5")
                .arg(QString::number(id), kind, regs.acts.actLabel(act, true), name, path);
        if (kind != QStringLiteral("O") && trimBlanks(name).isEmpty()) {
            protocol.line(header);
            protocol.line(QStringLiteral("Chyba: Chybí název ustanovení"));
            protocol.separator();
        }
        checker_.check(header, id, st.getBlob(5), st.getBlob(6));
    }
}

void tselfcheck::reportSharedPictures() { checker_.reportSharedImages(); }

void tselfcheck::compareVersions() {
    // The comparison of consecutive versions arrives with the version comparison engine.
}

void tselfcheck::openVersions(tviewerhost& host) {
    tprotocol& protocol = *context_.protocol;
    const list::tregisters& regs = *context_.registers;
    tloader loader(context_, host);
    for (qint32 i = 0; i < regs.versions.count(); ++i) {
        const list::tversion& version = regs.versions.at(i);
        if (version.firstLevel <= 0 || version.lastLevel <= 0) continue;
        const list::tregulation& act = regs.acts.at(version.act);
        const QString idn = QString::number(version.changeEvent);
        const QString actLabel = regs.acts.actLabel(act.id, true);
        const QString amendingLabel = regs.acts.actLabel(version.causingAct, false);
        try {
            tviewer* viewer =
                loader.openVersion(version.changeEvent, -1, kTabAct, 0, version.effectiveFrom);
            if (viewer == nullptr) {
                protocol.line(QStringLiteral("Nemohu otevřít předpis"));
                protocol.text(QStringLiteral("IDN     : "));
                protocol.line(idn);
                protocol.text(QStringLiteral("Předpis : "));
                protocol.line(actLabel);
                protocol.text(QStringLiteral("Ve znění: "));
                protocol.line(amendingLabel);
                protocol.separator();
            } else {
                host.freeTab(viewer);
            }
        } catch (const std::exception& e) {
            protocol.text(QStringLiteral("IDN      : "));
            protocol.line(idn);
            protocol.text(QStringLiteral("Předpis  : "));
            protocol.line(actLabel);
            protocol.text(QStringLiteral("Ve znění : "));
            protocol.line(amendingLabel);
            protocol.text(QStringLiteral("Exception: "));
            protocol.line(messageOf(e));
            protocol.separator();
        }
    }
}

void tselfcheck::statistics() {
    // The two texts of the usage statistics arrive with the statistics dialog.
}

void tselfcheck::run(tviewerhost& host) {
    checkProvisions();
    reportSharedPictures();
    compareVersions();
    openVersions(host);
    statistics();
}

}  // namespace kodex::viewer
