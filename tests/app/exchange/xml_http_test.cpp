// An XML project loaded by "http://": through the program's HTTP client,
// with its size limit, from a local server.
#include "app/exchange/xml_import.h"
#include "tests/app/exchange/exchange_fixture.h"
#include "tests/servers/local_server.h"

TEST_F(ExchangeTest, AProjectByHttpLoadsWithinItsLimits) {
    testservers::LocalServer server;
    const std::string sample = ReadText(FixturePath("walls_flat.xml"));
    server.Routes().Get("/p.xml", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(sample, "application/xml");
    });
    server.Routes().Get("/missing.xml",
                        [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.Start();

    // The scheme is recognised in any letter case.
    std::string url = server.Url("/p.xml");
    url.replace(0, 4, "HTTP");
    exchange::CImportXML importer(url);
    ASSERT_TRUE(importer.Loaded()) << importer.Error();
    ASSERT_TRUE(importer.Import(*doc));
    EXPECT_NE(doc->GetWall(7), nullptr);

    exchange::XmlSourceLimits small;
    small.maxBytes = 100;
    exchange::CImportXML tooLarge(server.Url("/p.xml"), std::nullopt, small);
    EXPECT_FALSE(tooLarge.Loaded());
    EXPECT_FALSE(tooLarge.Error().empty());

    exchange::CImportXML missing(server.Url("/missing.xml"));
    EXPECT_FALSE(missing.Loaded());
    EXPECT_NE(missing.Error().find("404"), std::string::npos) << missing.Error();
}
