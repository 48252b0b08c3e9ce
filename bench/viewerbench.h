// The program's data module for a viewer benchmark, made as the program makes it but saving and
// counting nothing, with the viewer engine's context over it.
#pragma once

#include <QString>
#include <cstdio>

#include "core/interaction.h"
#include "core/startup.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "viewer/context.h"

namespace kodex::bench {

class tviewerdata {
  public:
    explicit tviewerdata(const QString& folder)
        : startup_(tstartup::compute({QStringLiteral("-d=") + folder})),
          interaction_(false),
          scope_(interaction_),
          data_(startup_, interaction_, nullptr, settings()) {}

    // Creates the data module; prints why it failed.
    bool create() {
        if (data_.create()) return true;
        std::fprintf(stderr, "%s\n", qPrintable(data_.failure()));
        return false;
    }
    list::Tdata& data() { return data_; }
    // The engine's context on the day of the run.
    viewer::tviewercontext context() {
        viewer::tviewercontext context;
        context.data = &data_.tadata;
        context.registers = &list::registers();
        context.today = data_.today;
        context.workingDate = data_.today;
        return context;
    }

  private:
    static list::tdatasettings settings() {
        list::tdatasettings s;
        s.saveAtExit = false;
        s.countUsage = false;
        return s;
    }

    tstartup startup_;
    tscriptedinteraction interaction_;
    tinteractionscope scope_;
    list::Tdata data_;
};

}  // namespace kodex::bench
