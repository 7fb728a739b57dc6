/*
 * Runs a query or a script on a freshly opened session and reports through the two callbacks. Both
 * calls hand their work to Answer as a lambda, which loads the definition, opens the session, runs
 * the SQL and closes the session. All of this happens inside Answer's try block, so an exception
 * from any of these steps is answered through SetError.
 */
#include "sql/sql_components.h"

#include <exception>

#include "common/debug_output.h"
#include "common/export_guard.h"
#include "platform/base/files.h"
#include "sql/connection_defs.h"
#include "sql/database_session.h"

namespace quorsql {

namespace {

common::TDebugOutput& Trace() {
    return common::TheDebugOutput();
}

// Runs work and answers through the callbacks: its text through SetData,
// any failure through SetError of its message.
template <class Work>
int32_t Answer(TSetValue setError, TSetValue setData, Work&& work) {
    try {
        // work finishes before setData is called, so work that throws stores no data. Its text is
        // a temporary that ends with this statement, so the view is valid only during the call.
        return setData(work());
    } catch (const std::exception& e) {
        return setError(e.what());
    } catch (...) {
        return setError(common::UnknownExceptionText());
    }
}

DatabaseSession OpenSession(const std::string& file, const std::string& name, Purpose purpose) {
    const ConnectionDefinition definition =
        ConnectionDefinition::Load(platform::NormalizeSeparators(file), name);
    return DatabaseSession::Open(definition, purpose);
}

}  // namespace

int32_t TDlgSQLComponents::ExecuteQuery(TSetValue SetError, TSetValue SetData,
                                        const std::string& ConnectionDefFileName,
                                        const std::string& ConnectionDefName,
                                        const std::string& Query) {
    COMMON_TRACE_METHOD("TDlgSQLComponents.ExecuteQuery");
    return Answer(SetError, SetData, [&] {
        DatabaseSession session =
            OpenSession(ConnectionDefFileName, ConnectionDefName, Purpose::Query);
        Trace().SendMsg("FDQuery.Open(Query)");
        std::string text = session.Query(Query);
        // The text is held while the session closes, so an exception from Close is answered
        // through SetError in place of the rows.
        session.Close();
        return text;
    });
}

int32_t TDlgSQLComponents::ExecuteScript(TSetValue SetError, TSetValue SetData,
                                         const std::string& ConnectionDefFileName,
                                         const std::string& ConnectionDefName,
                                         const std::string& Script) {
    COMMON_TRACE_METHOD("TDlgSQLComponents.ExecuteScript");
    return Answer(SetError, SetData, [&] {
        DatabaseSession session =
            OpenSession(ConnectionDefFileName, ConnectionDefName, Purpose::Script);
        Trace().SendMsg("FDScript.ExecuteScript");
        session.Script(Script);
        session.Close();
        return std::string("OK");
    });
}

// The container has no data members, so calls share no state through it.
TDlgSQLComponents& TheSQLComponents() {
    static TDlgSQLComponents components;
    return components;
}

}  // namespace quorsql
