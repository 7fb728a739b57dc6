// Where the kernel keeps its own copy of every bay and component it reports,
// before the program sees them.  The field and component storage with its
// files plugs in here; until then the kernel keeps nothing (NullResultStore).
#pragma once

#include <string>
#include <utility>

#include "rigging/bravik.h"

namespace bravik {

class ResultStore {
public:
    virtual ~ResultStore() = default;
    // Called by the PutField and PutComp wrappers before the program's
    // callback.
    virtual void AddField(const TFieldRec& rec) = 0;
    virtual void AddComp(const TCompRec& rec) = 0;
    // Empties both stores (the wall reset outside a bracket, BeginRuesten).
    virtual void Clear() = 0;
    // The end of a bracket of runs: writes the collected results.
    virtual void WriteBracketResults() = 0;
    // The end of a run outside a bracket: writes the run's own result files.
    // Never throws: what cannot be written is traced and skipped.
    virtual void WriteRunResults() {}

    // The file name of the project the program serves (the XML file of a
    // polling request), which names the field files; empty: the first line
    // of Designer/Polling_export.txt names them.  Set before every run and
    // bracket end.
    void SetProjectName(std::string name) { projectName_ = std::move(name); }
    const std::string& ProjectName() const { return projectName_; }

private:
    std::string projectName_;
};

class NullResultStore final : public ResultStore {
public:
    void AddField(const TFieldRec&) override {}
    void AddComp(const TCompRec&) override {}
    void Clear() override {}
    void WriteBracketResults() override {}
};

}  // namespace bravik
