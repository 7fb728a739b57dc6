/*
 * Answers an ERP system's REST routes from memory: login, addresses, projects, working orders and
 * file uploads. A login issues a bearer token that the authorized lambda demands, together with
 * the principal header, on each later call. Handlers write plain JSON; a hook behind them then
 * recodes the body if the test has chosen an encoding, so no handler knows about compression. Test
 * and handlers share one Data block under one mutex: the setters change how coming requests are
 * answered, and the getters return copies of what was received.
 */
#include "tests/servers/erp_service.h"

#include <zlib.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <stdexcept>

namespace testservers {

namespace {

using nlohmann::json;

// The debtor number follows from the id, so address 1 has 10001. The fax number is null, which
// lets a client meet a member without a value.
json Address(int id, const std::string& name, const std::string& city) {
    return {{"id", id},
            {"title", "Firma"},
            {"name", name},
            {"searchName", name},
            {"displayName", name + ", " + city},
            {"address", "Hauptstraße 1"},
            {"postcode", "10115"},
            {"city", city},
            {"countryCode", "DE"},
            {"phoneNumber", "+49 30 1"},
            {"faxNumber", nullptr},
            {"debitorNumber", 10000 + id},
            {"email", "info@example.test"},
            {"iban", "DE00 0000"},
            {"activeProjectsCount", 2},
            {"rating", 5}};
}

// The body deflated with that window (31 gzip, 15 zlib, -15 raw).
std::string Compressed(const std::string& body, int windowBits) {
    // Zeroing leaves the allocator members null, which makes zlib use its own; they must be set
    // before the init call.
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // The bound is asked for after the init because it depends on the stream's settings. With that
    // much room a single call with Z_FINISH can write everything, so any result but Z_STREAM_END
    // is an error.
    std::string out(deflateBound(&stream, uLong(body.size())), '\0');
    // The cast only satisfies zlib's pointer type; the input is not written to.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = uInt(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    // Cuts the buffer from the bound to the bytes really written.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Thrown only after deflateEnd, so the stream's memory is released on failure too.
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

// A gzip or zlib body inflated (what the server's own compression made).
std::string Inflated(const std::string& body) {
    z_stream stream{};
    // 15 is the largest window, and adding 32 lets zlib detect a gzip or zlib header by itself.
    // Raw deflate data has no header and is not accepted here.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) throw std::runtime_error("inflateInit2 failed");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = uInt(body.size());
    std::string out;
    char buffer[16384];
    int rc = Z_OK;
    // Each round refills the buffer, so the output may have any size: 40000 bytes arrive as 16384,
    // 16384 and 7232. Input that stops short makes inflate report a lack of progress, which ends
    // the loop and leads to the throw below.
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    if (rc != Z_STREAM_END) throw std::runtime_error("inflate failed");
    return out;
}

}  // namespace

// Shared between the server's handlers and the test; each access takes the mutex.
struct ErpService::Data {
    mutable std::mutex mutex;
    LoginAnswer loginAnswer = LoginAnswer::Full;
    std::string token;
    bool expired = false;
    AnswerEncoding encoding = AnswerEncoding::None;
    int encodedAnswers = 0;
    int logins = 0;
    // Both counters only go up, so a number is not given out twice.
    int nextKtr = 25001;
    int nextOrder = 5001;
    std::vector<Project> projects;
    std::vector<Upload> uploads;
    std::vector<std::string> deleted;
};

ErpService::ErpService(LocalServer& server) : ServiceStub(server), data_(std::make_shared<Data>()) {
    // Captured by value in the handlers, which keeps the state alive independently of the service
    // object.
    std::shared_ptr<Data> data = data_;

    auto authorized = [data](const httplib::Request& req, httplib::Response& res) {
        // Held only during the check. Handlers take the same non-recursive mutex afterwards, so
        // they must call authorized first.
        const std::lock_guard lock(data->mutex);
        // A valid token without the principal header is refused as well. The test for an empty
        // token keeps a bare "Bearer " from matching before the first login.
        if (req.get_header_value("principal") != kPrincipal || data->token.empty() ||
            req.get_header_value("Authorization") != "Bearer " + data->token) {
            Json(res, "{\"message\":\"Unauthorized\"}", 401);
            return false;
        }
        // Tested after the token itself, so only the current token gets the message about expiry.
        if (data->expired) {
            Json(res, "{\"message\":\"The access token expired\"}", 401);
            return false;
        }
        return true;
    };

    // Runs after the server's own compression (gzip for a client that
    // accepts it), just before the answer is written: that compression is
    // undone first, and the length is set anew.
    server.Routes().set_post_routing_handler(
        [data](const httplib::Request&, httplib::Response& res) {
            // The handler has returned by now and given up its own lock, so taking the mutex again
            // cannot block on it.
            const std::lock_guard lock(data->mutex);
            // Such answers pass unchanged and are not counted.
            if (data->encoding == AnswerEncoding::None || res.body.empty()) return;
            if (res.has_header("Content-Encoding")) {
                res.body = Inflated(res.body);
                res.headers.erase("Content-Encoding");
            }
            // Stands for Gzip and BrokenGzip; the other cases set their own name.
            std::string encoding = "gzip";
            switch (data->encoding) {
                case AnswerEncoding::None:
                    return;
                case AnswerEncoding::Gzip:
                    res.body = Compressed(res.body, 31);
                    break;
                case AnswerEncoding::Deflate:
                    // HTTP's "deflate" means the zlib format. The raw variant below goes out under
                    // the same name, so a client can tell the two apart only from the bytes.
                    res.body = Compressed(res.body, 15);
                    encoding = "deflate";
                    break;
                case AnswerEncoding::RawDeflate:
                    res.body = Compressed(res.body, -15);
                    encoding = "deflate";
                    break;
                case AnswerEncoding::BrokenGzip:
                    // Puts only the two bytes that mark gzip before the plain text. The body looks
                    // like gzip at its start but cannot be inflated.
                    res.body = "\x1f\x8b" + res.body;
                    break;
                case AnswerEncoding::Unknown:
                    // The body stays plain; only the header names a coding.
                    encoding = "compress";
                    break;
            }
            res.set_header("Content-Encoding", encoding);
            // Setting a header adds an entry and does not replace one, so the old length has to go
            // first or the answer would carry two.
            res.headers.erase("Content-Length");
            res.set_header("Content-Length", std::to_string(res.body.size()));
            ++data->encodedAnswers;
        });

    Post("/oauth/login", [data](const httplib::Request& req, httplib::Response& res) {
        const std::string basic = req.get_header_value("Authorization");
        const std::string credentials =
            basic.starts_with("Basic ") ? DecodeBase64(basic.substr(6)) : std::string();
        const json body = json::parse(req.body, nullptr, false);
        // Three things must fit: the API account in the Basic header, the principal header, and
        // the user's own name and password in the body. Each failure gives the same 401.
        if (credentials != std::string(kApiUser) + ":" + kApiPassword ||
            req.get_header_value("principal") != kPrincipal || !body.is_object() ||
            body.value("username", "") != kUser || body.value("password", "") != kPassword) {
            Json(res, "{\"message\":\"Bad credentials\"}", 401);
            return;
        }
        const std::lock_guard lock(data->mutex);
        // Each login replaces the token, "erp-token-1" by "erp-token-2", so the older one is
        // refused from then on.
        data->token = "erp-token-" + std::to_string(++data->logins);
        data->expired = false;
        json answer = json::object();
        // The token is already stored at this point. If the answer leaves it out, the server
        // counts the login as done although the client did not receive a token.
        if (data->loginAnswer != LoginAnswer::WithoutOauth) {
            answer["oauth"] = {{"access_token", data->token},
                               {"refresh_token", "erp-refresh"},
                               {"expires_in", 3600}};
        }
        if (data->loginAnswer != LoginAnswer::WithoutUserInfo) {
            answer["userInfo"] = {{"personalNo", kPersonalNo}, {"name", "Jürgen Planer"}};
        }
        Json(res, answer.dump());
    });

    // Must be registered before the pattern route that follows. The first matching route wins, and
    // "customers" would otherwise be taken for an address id and get a 404.
    Get("/api/v1/addresses/customers",
        [authorized](const httplib::Request& req, httplib::Response& res) {
            if (!authorized(req, res)) return;
            Json(res, json::array({Address(1, "Bau & Söhne GmbH", "Berlin"),
                                   Address(2, "Gerüst \"Nord\" KG", "Kiel")})
                          .dump());
        });

    Get("/api/v1/addresses/(.+)",
        [authorized](const httplib::Request& req, httplib::Response& res) {
            if (!authorized(req, res)) return;
            const std::string id = req.matches[1].str();
            // Lets only these two texts through, so the conversion to a number below cannot throw.
            if (id != "1" && id != "2") {
                Json(res, json{{"message", "No address " + id}}.dump(), 404);
                return;
            }
            Json(res, Address(std::stoi(id), id == "1" ? "Bau & Söhne GmbH" : "Gerüst \"Nord\" KG",
                              id == "1" ? "Berlin" : "Kiel")
                          .dump());
        });

    Get("/api/v1/projects",
        [data, authorized](const httplib::Request& req, httplib::Response& res) {
            if (!authorized(req, res)) return;
            const std::lock_guard lock(data->mutex);
            json list = json::array();
            for (const Project& project : data->projects) {
                // Without the parameter all projects are listed. With an unknown number the list
                // is empty and the status still 200.
                if (req.has_param("ktr") && req.get_param_value("ktr") != project.ktr) continue;
                json item = json::parse(project.body);
                // Set after parsing, so the server's number wins over one the client may have put
                // in its body.
                item["ktr"] = project.ktr;
                list.push_back(std::move(item));
            }
            Json(res, list.dump());
        });

    Post("/api/v1/projects/create", [data, authorized](const httplib::Request& req,
                                                       httplib::Response& res) {
        if (!authorized(req, res)) return;
        const json body = json::parse(req.body, nullptr, false);
        // The object test also catches malformed JSON, which the parse above turns into a
        // discarded value.
        if (!body.is_object() || !body.contains("project_name") || !body.contains("knr")) {
            Json(res, "{\"message\":\"project_name and knr are needed\"}", 400);
            return;
        }
        const std::lock_guard lock(data->mutex);
        Project project;
        // Numbers are handed out as text from "25001". The same body sent twice makes two
        // projects, since nothing is compared with those stored.
        project.ktr = std::to_string(data->nextKtr++);
        project.body = req.body;
        data->projects.push_back(project);
        Json(res, json{{"ktr", project.ktr}, {"project_name", body["project_name"]}, {"status", 2}}
                      .dump());
    });

    Delete("/api/v1/projects/([^/]+)/([^/]+)",
           [data, authorized](const httplib::Request& req, httplib::Response& res) {
               if (!authorized(req, res)) return;
               const std::lock_guard lock(data->mutex);
               // Only notes the request, for example as "25001/7". The project list is not
               // changed, and any two path segments are accepted.
               data->deleted.push_back(req.matches[1].str() + "/" + req.matches[2].str());
               Json(res, "{\"deleted\":true}");
           });

    Get("/api/v1/workingorders/external",
        [data, authorized](const httplib::Request& req, httplib::Response& res) {
            if (!authorized(req, res)) return;
            const std::lock_guard lock(data->mutex);
            json list = json::array();
            for (const Project& project : data->projects) {
                // A request without the parameter compares with an empty string, matches no
                // project and gets an empty array.
                if (project.ktr != req.get_param_value("ktr")) continue;
                for (const int number : project.workingOrderNumbers) {
                    list.push_back({{"workingOrderNo", number}, {"ktr", project.ktr}});
                }
            }
            Json(res, list.dump());
        });

    Post("/api/v3/workingorders",
         [data, authorized](const httplib::Request& req, httplib::Response& res) {
             if (!authorized(req, res)) return;
             const json body = json::parse(req.body, nullptr, false);
             if (!body.is_array() || body.empty()) {
                 Json(res, "{\"message\":\"an array of working orders is needed\"}", 400);
                 return;
             }
             const std::lock_guard lock(data->mutex);
             json answer = json::array();
             for (const json& order : body) {
                 // The order carries its project as a number, while projects keep theirs as text.
                 // A missing number becomes "0", which matches none, as numbering starts at 25001.
                 const std::string ktr = std::to_string(order.value("projectNo", 0));
                 // Points into the vector and stays valid because the lock is held and no project
                 // is added in this loop.
                 Project* project = nullptr;
                 for (Project& candidate : data->projects) {
                     if (candidate.ktr == ktr) project = &candidate;
                 }
                 if (!project) {
                     // Ends the whole request. Orders that came earlier in the array have been
                     // stored by then and keep their numbers.
                     Json(res, "{\"message\":\"unknown project " + ktr + "\"}", 400);
                     return;
                 }
                 const int number = data->nextOrder++;
                 project->workingOrders.push_back(order.dump());
                 // Kept in step with the order texts: the same index in both vectors means the
                 // same order.
                 project->workingOrderNumbers.push_back(number);
                 answer.push_back({{"workingOrderNo", number},
                                   {"taskSelection", order.value("taskSelection", "")}});
             }
             Json(res, answer.dump());
         });

    Post("/api/v1/files", [data, authorized](const httplib::Request& req, httplib::Response& res) {
        if (!authorized(req, res)) return;
        const json body = json::parse(req.body, nullptr, false);
        Upload upload;
        // Handles all bad input in one place: at() throws for a missing member or a body that is
        // no object, get() for a wrong type. The upload is still local, so a failed request stores
        // nothing.
        try {
            upload.relKey = body.at("rel_key").get<std::string>();
            upload.relType = body.at("rel_type").get<std::string>();
            upload.fileName = body.at("filename").get<std::string>();
            upload.uploader = body.at("uploader").get<int>();
            upload.creationTime = body.at("creation_time").get<std::string>();
            upload.data = DecodeBase64(body.at("base64_file_data").get<std::string>());
        } catch (const std::exception& e) {
            Json(res, json{{"message", std::string("bad upload: ") + e.what()}}.dump(), 400);
            return;
        }
        const std::lock_guard lock(data->mutex);
        data->uploads.push_back(upload);
        // The count after adding serves as the id, so the first upload gets 1.
        Json(res, json{{"id", data->uploads.size()}, {"filename", upload.fileName}}.dump());
    });
}

void ErpService::SetLoginAnswer(LoginAnswer answer) {
    const std::lock_guard lock(data_->mutex);
    data_->loginAnswer = answer;
}

void ErpService::ExpireTokens() {
    const std::lock_guard lock(data_->mutex);
    data_->expired = true;
}

// Holds from the next answer on, including logins and error answers, until it is set again.
void ErpService::SetAnswerEncoding(AnswerEncoding encoding) {
    const std::lock_guard lock(data_->mutex);
    data_->encoding = encoding;
}

// Lets a test prove that its client really met an encoded answer and did not just read plain text.
int ErpService::EncodedAnswers() const {
    const std::lock_guard lock(data_->mutex);
    return data_->encodedAnswers;
}

std::vector<ErpService::Project> ErpService::Projects() const {
    const std::lock_guard lock(data_->mutex);
    return data_->projects;
}

// In order of arrival, with the file data already decoded from Base64.
std::vector<ErpService::Upload> ErpService::Uploads() const {
    const std::lock_guard lock(data_->mutex);
    return data_->uploads;
}

std::vector<std::string> ErpService::Deleted() const {
    const std::lock_guard lock(data_->mutex);
    return data_->deleted;
}

}  // namespace testservers
