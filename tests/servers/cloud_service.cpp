/*
 * Answers a project platform's REST routes from memory inside the test process. The constructor
 * registers a handler for each route, and the handlers share one Data block, guarded by one mutex,
 * with the methods the test calls. A client asks for its tenant, logs in for a bearer token and
 * then sends that token with each further call, which the authorized lambda checks before the
 * handler touches any project. Projects are stored under their external number, but most later
 * routes address them by the numeric id handed out at creation.
 */
#include "tests/servers/cloud_service.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace testservers {

namespace {

using nlohmann::json;

const std::string kCloudUser = "planer@acme.test";
// The umlaut and the quotes make a login succeed only if the client escapes the JSON body and
// encodes the Basic credentials as UTF-8.
const std::string kCloudPassword = "Gerüst \"7\"";

// Builds a success answer around any payload: an object, a bare number as in GetId, or null for
// the routes that only store something. The caller still has to dump it.
json Envelope(json result) {
    return {{"result", std::move(result)},
            {"targetUrl", nullptr},
            {"success", true},
            {"error", nullptr},
            {"unAuthorizedRequest", false},
            {"__abp", true}};
}

// Unlike Envelope this returns finished text. The code is 0 in each error, so a client can tell
// failures apart only by message, details and the HTTP status, which the caller passes to Json
// separately.
std::string ErrorAnswer(const std::string& message, const std::string& details,
                        bool unauthorized = false) {
    return json{
        {"result", nullptr},
        {"targetUrl", nullptr},
        {"success", false},
        {"error",
         {{"code", 0}, {"message", message}, {"details", details}, {"validationErrors", nullptr}}},
        {"unAuthorizedRequest", unauthorized},
        {"__abp", true}}
        .dump();
}

}  // namespace

// Used by the server's handlers and by the test at once, so each access needs the mutex. The
// members do not lock for themselves.
struct CloudService::Data {
    mutable std::mutex mutex;
    std::string token;
    // Belongs to the current token; the next login clears it.
    bool expired = false;
    bool refuseSync = false;
    // The first project gets 4711, the next 4712. No project is given 0, because CreateOrEdit
    // reads an id of 0 as a newly made entry.
    int nextId = 4711;
    int logins = 0;
    std::map<std::string, Project> projects;  // by number

    // Compares ids as text, so input such as "abc", "04711" or an empty string finds nothing
    // instead of failing in a conversion. The caller must hold the mutex for as long as it uses
    // the returned pointer, which points into the map.
    Project* ById(const std::string& id) {
        for (auto& [number, project] : projects) {
            if (std::to_string(project.id) == id) return &project;
        }
        return nullptr;
    }
};

CloudService::CloudService(LocalServer& server)
    : ServiceStub(server), data_(std::make_shared<Data>()) {
    // The handlers capture this shared pointer by value and not the service object, so the state
    // lives as long as any handler that uses it.
    std::shared_ptr<Data> data = data_;
    const std::string app = kApp;

    // Answers 401 unless the request carries the current token.
    auto authorized = [data](const httplib::Request& req, httplib::Response& res) {
        // Released again on return. A handler must therefore call authorized before it takes the
        // lock itself: the mutex is not recursive, and the other order would block forever.
        const std::lock_guard lock(data->mutex);
        const std::string header = req.get_header_value("Authorization");
        // Before the first login the token is empty, and a header of just "Bearer " would equal
        // the expected text; the first test rules that out. A token from an earlier login fails
        // the second test, as only the latest one is kept.
        if (data->token.empty() || header != "Bearer " + data->token) {
            Json(res, ErrorAnswer("Current user did not login to the application!", "", true), 401);
            return false;
        }
        // Reached only with the right token, so the details about expiry tell this 401 from that
        // of a wrong or absent token.
        if (data->expired) {
            Json(res,
                 ErrorAnswer("Current user did not login to the application!",
                             "The access token has expired", true),
                 401);
            return false;
        }
        return true;
    };

    Post(app + "/Account/GetTenantFromCustomerId",
         [](const httplib::Request& req, httplib::Response& res) {
             // With exceptions switched off, a malformed body becomes a discarded value that is no
             // object, so it takes the error branch below instead of throwing. The other handlers
             // that parse a request rely on the same behaviour.
             const json body = json::parse(req.body, nullptr, false);
             if (!body.is_object() || body.value("CustomerId", "") != "ACME") {
                 // This failure is plain text without the envelope, unlike those of the other
                 // routes.
                 res.status = 404;
                 res.set_content("There is no customer with this id", "text/plain");
                 return;
             }
             // The tenant id 7 is what Authenticate expects back in the header abp.tenantid.
             Json(res, Envelope({{"state", 1}, {"tenantId", 7}, {"serverRootAddress", 0}}).dump());
         });

    Post("/api/TokenAuth/Authenticate",
         [data](const httplib::Request& req, httplib::Response& res) {
             const json body = json::parse(req.body, nullptr, false);
             const std::string basic = req.get_header_value("Authorization");
             std::string credentials;
             // The six characters skipped are "Basic ". With another scheme the credentials stay
             // empty and fail the comparison below.
             if (basic.starts_with("Basic ")) credentials = DecodeBase64(basic.substr(6));
             // Checked before the user, so a request with both a wrong tenant and a wrong password
             // gets the tenant error.
             if (req.get_header_value("abp.tenantid") != "7") {
                 Json(res,
                      ErrorAnswer(
                          "Login failed! ThereIsNoTenantDefinedWithName",
                          "There is no tenant with the id " + req.get_header_value("abp.tenantid")),
                      500);
                 return;
             }
             // The same user and password must arrive twice, in the body and in the Basic header.
             // The object test comes first because value() throws on anything else.
             if (!body.is_object() || body.value("userNameOrEmailAddress", "") != kCloudUser ||
                 body.value("password", "") != kCloudPassword ||
                 credentials != kCloudUser + ":" + kCloudPassword) {
                 Json(res,
                      ErrorAnswer("Login failed! InvalidUserNameOrPassword",
                                  "Invalid user name or password"),
                      500);
                 return;
             }
             const std::lock_guard lock(data->mutex);
             // The counter makes each token differ: "cloud-token-1", then "cloud-token-2". A new
             // login thus ends the validity of the token before it.
             data->token = "cloud-token-" + std::to_string(++data->logins);
             data->expired = false;
             Json(res, Envelope({{"accessToken", data->token},
                                 {"encryptedAccessToken", "enc"},
                                 {"expireInSeconds", 86400},
                                 {"shouldResetPassword", false},
                                 {"userId", 3},
                                 {"requiresTwoFactorVerification", false},
                                 {"twoFactorAuthProviders", json::array({"Email"})},
                                 {"refreshToken", "refresh"},
                                 {"refreshTokenExpireInSeconds", 864000}})
                           .dump());
         });

    Get(app + "/User/GetUsers", [authorized](const httplib::Request& req, httplib::Response& res) {
        if (!authorized(req, res)) return;
        json items = json::array();
        items.push_back({{"name", "Paula"},
                         {"surname", "Planer"},
                         {"userName", "planer"},
                         {"emailAddress", kCloudUser},
                         {"phoneNumber", "+49 30 1234"},
                         {"profilePictureId", nullptr},
                         {"isEmailConfirmed", true},
                         {"roles", {{{"roleId", 2}, {"roleName", "Admin"}}}},
                         {"isActive", true},
                         {"creationTime", "2023-05-04T08:09:10.123Z"},
                         {"lastLoginTime", "2024-01-01T00:00:00Z"},
                         {"id", 3}});
        // A user without roles, with a member the client does not know.
        items.push_back({{"name", "Jörg"},
                         {"surname", "Gerüstbauer"},
                         {"userName", "joerg"},
                         {"isActive", false},
                         {"department", "Montage"},
                         {"id", 4}});
        Json(res, Envelope({{"totalCount", 2}, {"items", items}}).dump());
    });

    Post(app + "/Company/GetAll",
         [authorized](const httplib::Request& req, httplib::Response& res) {
             // The request body is not looked at: each authorized call gets the same single
             // company.
             if (!authorized(req, res)) return;
             Json(res, Envelope({{"totalCount", 1},
                                 {"items", {{{"id", "c-1"}, {"name", "Bau & Söhne GmbH"}}}}})
                           .dump());
         });

    Post(app + "/Project/CreateOrEdit", [data, authorized](const httplib::Request& req,
                                                           httplib::Response& res) {
        if (!authorized(req, res)) return;
        const json body = json::parse(req.body, nullptr, false);
        // Only the number is required. Other members may be absent and are read with empty
        // defaults later.
        if (!body.is_object() || !body.contains("number")) {
            Json(res, ErrorAnswer("Your request is not valid!", "no project number"), 400);
            return;
        }
        const std::lock_guard lock(data->mutex);
        // Adds an empty project if the number is new, otherwise finds the stored one. Sending a
        // number twice therefore edits: the id 4711 stays, the body is replaced, and bills,
        // synchronisation and document are kept.
        Project& project = data->projects[body["number"].get<std::string>()];
        if (project.id == 0) project.id = data->nextId++;
        project.number = body["number"].get<std::string>();
        // Only text that parsed as an object gets here, which is why the reading routes can parse
        // it again without a check.
        project.body = req.body;
        Json(res,
             Envelope({{"id", std::to_string(project.id)}, {"number", project.number}}).dump());
    });

    Get(app + "/Project/GetEntityForView", [data, authorized](const httplib::Request& req,
                                                              httplib::Response& res) {
        if (!authorized(req, res)) return;
        const std::lock_guard lock(data->mutex);
        // A request without the id parameter yields an empty string, which matches no project and
        // ends in the 500 below.
        const Project* project = data->ById(req.get_param_value("id"));
        if (!project) {
            Json(res, ErrorAnswer("There is no entity Project with id", req.get_param_value("id")),
                 500);
            return;
        }
        const json body = json::parse(project->body);
        Json(res, Envelope({{"project",
                             {{"id", std::to_string(project->id)},
                              {"number", project->number},
                              {"name", body.value("name", "")},
                              {"externalId", body.value("externalId", "")}}},
                            {"constructionSiteAddressDisplayText", "Hauptstraße 1"}})
                      .dump());
    });

    Post(app + "/Project/GetAll",
         [data, authorized](const httplib::Request& req, httplib::Response& res) {
             if (!authorized(req, res)) return;
             const std::lock_guard lock(data->mutex);
             json items = json::array();
             // The map yields the projects sorted by number as text, so "10" comes before "9". No
             // filter or paging from the request is applied.
             for (const auto& [number, project] : data->projects) {
                 const json body = json::parse(project.body);
                 items.push_back({{"id", std::to_string(project.id)},
                                  {"externalId", body.value("externalId", "")},
                                  {"number", number},
                                  {"name", body.value("name", "")},
                                  {"shortDescription", body.value("shortDescription", "")},
                                  {"statusName", "open"}});
             }
             // The service's count is that of all pages; the client counts items.
             Json(res, Envelope({{"totalCount", 99}, {"items", items}}).dump());
         });

    Get(app + "/Project/(.+)/GetId",
        [data, authorized](const httplib::Request& req, httplib::Response& res) {
            if (!authorized(req, res)) return;
            const std::lock_guard lock(data->mutex);
            // The path holds the external number here, so this is a lookup by key; the routes
            // below take the id in the same place.
            const auto found = data->projects.find(req.matches[1].str());
            if (found == data->projects.end()) {
                Json(res, ErrorAnswer("There is no project with this number", req.matches[1].str()),
                     500);
                return;
            }
            // The result is a bare JSON number, whereas the other project routes send the id as a
            // string.
            Json(res, Envelope(found->second.id).dump());
        });

    Post(app + "/Project/(.+)/BillsOfMaterial", [data, authorized](const httplib::Request& req,
                                                                   httplib::Response& res) {
        if (!authorized(req, res)) return;
        const std::lock_guard lock(data->mutex);
        Project* project = data->ById(req.matches[1].str());
        if (!project) {
            Json(res, ErrorAnswer("There is no entity Project with id", req.matches[1].str()), 500);
            return;
        }
        project->billsOfMaterial = req.body;
        Json(res, Envelope(nullptr).dump());
    });

    Post(app + "/Project/(.+)/SyncCorvane",
         [data, authorized](const httplib::Request& req, httplib::Response& res) {
             if (!authorized(req, res)) return;
             const std::lock_guard lock(data->mutex);
             Project* project = data->ById(req.matches[1].str());
             // An unknown id and an armed refusal give the same answer. Either way the flag is
             // cleared, so a refusal hits one request and a repeated one can succeed; the stored
             // synchronisation is left as it was.
             if (!project || data->refuseSync) {
                 data->refuseSync = false;
                 Json(res, ErrorAnswer("Synchronisation refused", "the data is not current"), 400);
                 return;
             }
             project->sync = req.body;
             Json(res, Envelope(nullptr).dump());
         });

    Post(app + "/Workflow/AddOrUpdateProjectDocument",
         [data, authorized](const httplib::Request& req, httplib::Response& res) {
             if (!authorized(req, res)) return;
             const std::lock_guard lock(data->mutex);
             const auto id = req.files.find("projectId");
             const auto file = req.files.find("file");
             // The field is looked at only if it was sent. The missing file is tested afterwards,
             // so either gap leads to the same 400.
             Project* project = id == req.files.end() ? nullptr : data->ById(id->second.content);
             if (!project || file == req.files.end()) {
                 Json(res, ErrorAnswer("Your request is not valid!", "projectId and file needed"),
                      400);
                 return;
             }
             // Each upload replaces the name and the data of the one before.
             project->documentName = file->second.filename;
             project->documentData = file->second.content;
             Json(res, Envelope(nullptr).dump());
         });
}

// Keeps the token and only marks it, so the client sees the expiry answer until it logs in again.
// Called before a first login it has no effect, since that login clears the mark.
void CloudService::ExpireTokens() {
    const std::lock_guard lock(data_->mutex);
    data_->expired = true;
}

void CloudService::RefuseSync() {
    const std::lock_guard lock(data_->mutex);
    data_->refuseSync = true;
}

// Copied under the lock: the caller gets a snapshot that later requests do not change.
std::map<std::string, CloudService::Project> CloudService::Projects() const {
    const std::lock_guard lock(data_->mutex);
    return data_->projects;
}

// Empty until the first successful login.
std::string CloudService::Token() const {
    const std::lock_guard lock(data_->mutex);
    return data_->token;
}

}  // namespace testservers
