// The reference server's five exchanges over real HTTP, on the demo data.
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "demo_server.h"
#include "platform/failure.h"
#include "server/detail/embedded_files.h"
#include "server/template_store.h"
#include "template/internet_transfer.h"
#include "template/url.h"
#include "template/xml_text.h"
#include "worked_example.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;
using testsupport::DemoServer;

const std::string kOrder = "0000000000000123";

using testsupport::kWorkedRequest;

class ServerExchange : public testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new DemoServer(); }
  static void TearDownTestSuite() { delete server_; }

  static pugi::xml_document parsed(const std::string& text) {
    pugi::xml_document document;
    EXPECT_TRUE(templating::loadXml(document, text)) << text;
    return document;
  }

  // The value the server gives `reference` on one object.
  static std::string valueOf(const std::string& type, const std::string& id, const std::string& reference) {
    pugi::xml_document request;
    pugi::xml_node object = request.append_child("object");
    object.append_attribute("name") = type.c_str();
    object.append_attribute("id") = id.c_str();
    object.append_child("field").append_attribute("name") = reference.c_str();
    auto reply = server_->post("/ValueReader", templating::xmlText(request));
    EXPECT_EQ(reply.status, 200) << reply.body;
    return parsed(reply.body).first_child().child("field").attribute("value").value();
  }

  static std::string verdicts(const std::string& requestText) {
    auto reply = server_->post("/ValueParser", requestText, false);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.body;
  }

  static std::string dataUnchanged() {
    return server_->scalar(
        "SELECT (SELECT count(*) FROM Client) || '/' || (SELECT count(*) FROM Line) || '/' ||"
        " (SELECT count(*) FROM \"Order\") || '/' || (SELECT count(*) FROM templates) || '/' ||"
        " (SELECT group_concat(Name, ',') FROM Client)");
  }

  static DemoServer* server_;
};

DemoServer* ServerExchange::server_ = nullptr;

TEST_F(ServerExchange, AnswersTheWorkedRequestWithOneRowPerLineInNumberOrder) {
  auto reply = server_->post("/ValueReader", kWorkedRequest);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_THAT(reply.body, StartsWith("<object name=\"Order\" id=\"0000000000000123\">"));  // no declaration
  auto document = parsed(reply.body);
  pugi::xml_node root = document.first_child();

  std::vector<std::string> order;
  for (pugi::xml_node child : root.children()) order.push_back(child.name());
  EXPECT_EQ(order, (std::vector<std::string>{"field", "table", "field", "field"}));
  EXPECT_STREQ(root.find_child_by_attribute("field", "name", "Client:Name").attribute("value").value(),
               "Élise Bernard");
  EXPECT_STREQ(root.find_child_by_attribute("field", "name", "Client:Phone").attribute("value").value(),
               "01 45 00 11 22");
  EXPECT_STREQ(root.find_child_by_attribute("field", "name", "Client:Fax").attribute("value").value(),
               "01 45 00 11 23");

  std::string byNumber =
      server_->scalar("SELECT group_concat(Product, '|') FROM (SELECT Product FROM Line WHERE \"Order\" = '" + kOrder +
                      "' ORDER BY Number)");
  std::string byId =
      server_->scalar("SELECT group_concat(Product, '|') FROM (SELECT Product FROM Line WHERE \"Order\" = '" + kOrder +
                      "' ORDER BY Id)");
  ASSERT_NE(byNumber, byId) << "the demo lines should not be stored in Number order";

  std::string products;
  int n = 0;
  for (pugi::xml_node row : root.child("table").children("row")) {
    std::vector<std::string> names;
    for (pugi::xml_node cell : row.children("cell")) {
      names.push_back(cell.attribute("name").value());
      EXPECT_EQ(cell.attribute("numRow").as_int(), 2 + n);
      EXPECT_EQ(cell.attribute("numCol").as_int(), static_cast<int>(names.size()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Line:Product", "Line:Qty", "Line:Amount"}));
    EXPECT_FALSE(row.child("cell").attribute("format"));
    EXPECT_STREQ(row.find_child_by_attribute("cell", "name", "Line:Amount").attribute("format").value(), "# ##0,00");
    std::string amount = row.find_child_by_attribute("cell", "name", "Line:Amount").attribute("value").value();
    EXPECT_TRUE(std::regex_match(amount, std::regex("[0-9]+(\\.[0-9]+)?"))) << amount;  // a number Word computes
    products += (n ? "|" : "") + std::string(row.child("cell").attribute("value").value());
    ++n;
  }
  EXPECT_EQ(n, std::stoi(server_->scalar("SELECT count(*) FROM Line WHERE \"Order\" = '" + kOrder + "'")));
  EXPECT_EQ(products, byNumber);
}

TEST_F(ServerExchange, ResolvesReferencesThroughTheObjectItsLinksAndItsReverseLinks) {
  struct Case {
    const char* type;
    const char* id;
    const char* reference;
    const char* value;
  } cases[] = {
      {"Order", "0000000000000123", "Order:Number", "CMD-2024-123"},
      {"Order", "0000000000000123", "Client:City", "Paris"},
      {"Order", "0000000000000123", "Order:Total#format=\"# ##0,00\"", "706.65"},
      {"Client", "0000000000000001", "Telephone:Number", "04 72 10 20 30@@@06 11 22 33 44@@@04 72 10 20 39"},
      {"Client", "0000000000000001", "Telephone:Kind", "office@@@mobile@@@warehouse"},
      {"Client", "0000000000000002", "Order:Number", "CMD-2024-122"},
      {"Order", "0000000000000122", "Client:Fax", "<%UNKNOWN%>"},        // NULL
      {"Order", "0000000000000999", "Order:Number", "<%UNKNOWN%>"},      // no such object
      {"Client", "0000000000000003", "Telephone:Nope", "<%UNKNOWN%>"},   // no such column
      {"Order", "0000000000000123", "Nope:Name", "<%UNKNOWN%>"},         // no such table
      {"Order", "0000000000000123", "Telephone:Number", "<%UNKNOWN%>"},  // not linked to Order
      {"Order", "0000000000000123", "Number", "<%UNKNOWN%>"},            // not Table:Column
      {"Order", "0000000000000123", "order:number", "<%UNKNOWN%>"},      // names are exact
      {"Order", "", "Order:Number", "<%UNKNOWN%>"},
  };
  for (const auto& c : cases) EXPECT_EQ(valueOf(c.type, c.id, c.reference), c.value) << c.reference;
}

TEST_F(ServerExchange, HostileNamesAndIdsChangeNothing) {
  std::string before = dataUnchanged();
  const char* references[] = {
      "Client:Name\" FROM Client; DROP TABLE Client; --",
      "Client\"; DELETE FROM Line; --:Name",
      "Client:Name' OR '1'='1",
      "Order:Id; UPDATE Client SET Name = 'x'",
      "sqlite_master:sql",
      "templates:bytes",
  };
  for (const char* reference : references) EXPECT_EQ(valueOf("Order", kOrder, reference), "<%UNKNOWN%>") << reference;
  EXPECT_EQ(valueOf("Order", "' OR '1'='1", "Order:Number"), "<%UNKNOWN%>");
  EXPECT_EQ(valueOf("Order", "0000000000000123'; DROP TABLE Line; --", "Order:Number"), "<%UNKNOWN%>");

  auto reply = server_->post("/ValueReader", "<object name=\"Order&quot;; DROP TABLE Line; --\" id=\"1\"/>");
  EXPECT_EQ(reply.status, 404);
  EXPECT_THAT(reply.body, HasSubstr("Unknown object type 'Order\"; DROP TABLE Line; --'"));
  reply =
      server_->post("/ValueParser",
                    "<dataBase radical=\"ORD' OR '1'='1\"><field value=\"Client:Name;DROP TABLE Client\"/></dataBase>");
  EXPECT_THAT(reply.body, HasSubstr("Unknown table code"));
  EXPECT_EQ(dataUnchanged(), before);
}

TEST_F(ServerExchange, TableBlocksWithoutAUsableConditionHaveNoRows) {
  const char* conditions[] = {
      "Line:Nope=Order:Id",      "Nope:Order=Order:Id", "Line:Order=Order:Nope",
      "Line:Order=Telephone:Id", "Line:Order",          "Line:Order=Order:Id\"; DROP TABLE Line; --"};
  for (const char* condition : conditions) {
    pugi::xml_document request;
    pugi::xml_node object = request.append_child("object");
    object.append_attribute("name") = "Order";
    object.append_attribute("id") = kOrder.c_str();
    pugi::xml_node table = object.append_child("table");
    table.append_attribute("condition") = condition;
    table.append_child("row");
    auto reply = server_->post("/ValueReader", templating::xmlText(request));
    ASSERT_EQ(reply.status, 200) << reply.body;
    const pugi::xml_document document = parsed(reply.body);
    pugi::xml_node answer = document.first_child().child("table");
    EXPECT_STREQ(answer.attribute("condition").value(), condition);
    EXPECT_FALSE(answer.child("row")) << condition;
  }
}

TEST_F(ServerExchange, OrdersRecordsByIdWithoutAnOrderByOfTheListedTable) {
  std::string byId = server_->scalar(
      "SELECT group_concat(Number, '|') FROM (SELECT Number FROM Line WHERE \"Order\" = '" + kOrder + "' ORDER BY Id)");
  for (const char* orderby : {"", "Client:Name", "Line:Nope"}) {
    std::string request =
        "<object name=\"Order\" id=\"" + kOrder + "\"><table condition=\"Line:Order=Order:Id\"" +
        (*orderby ? std::string(" orderby=\"") + orderby + "\"" : "") +
        "><row><cell-template name=\"Line:Number\" numCol=\"1\" numRow=\"5\"/></row></table></object>";
    auto reply = server_->post("/ValueReader", request);
    std::string numbers;
    const pugi::xml_document document = parsed(reply.body);
    for (pugi::xml_node row : document.first_child().child("table").children("row")) {
      numbers += (numbers.empty() ? "" : "|") + std::string(row.child("cell").attribute("value").value());
    }
    EXPECT_EQ(numbers, byId) << orderby;
  }
}

TEST_F(ServerExchange, RefusesWhatIsNotARequestDocument) {
  struct Case {
    const char* body;
    long status;
    const char* text;
  } cases[] = {
      {"", 400, "not a request document"},
      {"not xml", 400, "not a request document"},
      {"<dataBase radical=\"ORD\"/>", 400, "not a request document"},
      {"<object name=\"Nope\" id=\"1\"/>", 404, "Unknown object type 'Nope'"},
      {"<object name=\"Order\" id=\"1\"><table condition=\"Line:Order=Order:Id\"><row>"
       "<cell-template name=\"Line:Qty\" numCol=\"x\" numRow=\"2\"/></row></table></object>",
       200, ""},  // no record for order 1: the bad position is never used
      {"<object name=\"Order\" id=\"0000000000000123\"><table condition=\"Line:Order=Order:Id\"><row>"
       "<cell-template name=\"Line:Qty\" numCol=\"x\" numRow=\"2\"/></row></table></object>",
       400, "numCol \"x\" is not a whole number"},
      {"<object name=\"Order\" id=\"0000000000000123\"><table condition=\"Line:Order=Order:Id\"><row>"
       "<cell-template name=\"Line:Qty\" numCol=\"1\" numRow=\"9223372036854775807\"/></row></table></object>",
       400, "numRow \"9223372036854775807\" is not a whole number from -32768 to 32767"},
      {"<object name=\"Order\" id=\"0000000000000123\"><table condition=\"Line:Order=Order:Id\"><row>"
       "<cell-template name=\"Line:Qty\" numCol=\"-32769\" numRow=\"1\"/></row></table></object>",
       400, "numCol \"-32769\" is not a whole number from -32768 to 32767"},
      {"<object name=\"Order\" id=\"0000000000000123\"><table condition=\"Line:Order=Order:Id\"><row>"
       "<cell-template name=\"Line:Qty\" numCol=\"1\" numRow=\"32767\"/></row></table></object>",
       400, "numRow \"32768\" is not a whole number"},  // the second record's row would leave the range
  };
  for (const auto& c : cases) {
    auto reply = server_->post("/ValueReader", c.body);
    EXPECT_EQ(reply.status, c.status) << c.body;
    EXPECT_THAT(reply.body, HasSubstr(c.text)) << c.body;
  }
}

TEST_F(ServerExchange, GivesTheTableList) {
  templating::InternetTransfer transfer;
  EXPECT_EQ(transfer.OpenURL(server_->host() + "/ValueParser", templating::InternetTransfer::icString),
            "ORDOrders#CLIClients#LINOrder lines");
}

TEST_F(ServerExchange, GivesStoredTemplatesByteForByteAndA404ForUnknownIds) {
  templating::InternetTransfer transfer;
  std::string bytes = transfer.OpenURL(
      server_->host() + "/ValueReader?mid=" + templating::encodeQueryValue(valueserver::kDemoOrderTemplate),
      templating::InternetTransfer::icByteArray);
  EXPECT_EQ(bytes, std::string(valueserver::embeddedFile("order.docx")));
  EXPECT_EQ(transfer.ResponseCode(), 200);

  for (const char* id : {"0000000000000099", "1&mid=0000000000000001", "é #?", ""}) {
    std::string body = transfer.OpenURL(server_->host() + "/ValueReader?mid=" + templating::encodeQueryValue(id));
    EXPECT_EQ(transfer.ResponseCode(), 404);
    EXPECT_EQ(body, "Unknown template id '" + std::string(id) + "'");
  }
  EXPECT_EQ(server_->get("/ValueReader").status, 400);
  EXPECT_EQ(server_->get("/Elsewhere").status, 404);
}

TEST_F(ServerExchange, JudgesEveryKeywordAgainstTheSchemaAndTheChosenTable) {
  struct Case {
    const char* keyword;
    const char* verdict;
  } cases[] = {
      {"Order:Number", "good"},
      {"Client:Name", "good"},
      {"Line:Product", "good"},
      {"fin", "good"},
      {"end", "good"},
      {"Client:Nme", "Unknown column 'Nme' in table 'Client'"},
      {"Foo:Bar", "Unknown table 'Foo'"},
      {"Telephone:Number", "Table 'Telephone' is not linked to table 'Order'"},
      {"tableRow", "'tableRow' is not a field reference of the form Table:Column"},
      {"Client:Name\"; DROP TABLE Client; --", "Unknown column 'Name\"; DROP TABLE Client; --' in table 'Client'"},
      {"<b>&amp;", "'<b>&amp;' is not a field reference of the form Table:Column"},
  };
  pugi::xml_document request;
  pugi::xml_node root = request.append_child("dataBase");
  root.append_attribute("radical") = "ORD";
  for (const auto& c : cases) root.append_child("field").append_attribute("value") = c.keyword;
  std::string reply = verdicts(templating::xmlText(request));
  EXPECT_THAT(reply, StartsWith("<dataBase radical=\"ORD\">"));
  auto document = parsed(reply);
  pugi::xml_node field = document.first_child().child("field");
  for (const auto& c : cases) {
    ASSERT_TRUE(field) << c.keyword;
    EXPECT_STREQ(field.attribute("value").value(), c.keyword);
    EXPECT_EQ(field.first_child().type(), pugi::node_pcdata);
    EXPECT_STREQ(field.first_child().value(), c.verdict) << c.keyword;
    field = field.next_sibling("field");
  }
}

TEST_F(ServerExchange, JudgesTableConditionsAndTheirCellsOnTheListedTable) {
  std::string reply = verdicts(
      "<dataBase radical=\"ORD\">"
      "<table condition=\"Line:Order=Order:Id\"><cell value=\"Line:Amount#format=&quot;# ##0,00&quot;\"/>"
      "<cell value=\"Order:Total\"/><cell value=\"Client:Name\"/><cell value=\"fin\"/></table>"
      "<table condition=\"Lin:Order=Order:Id\"><cell value=\"Line:Qty\"/></table>"
      "<table condition=\"Line:Order=Order:Nope\"/>"
      "<table condition=\"Line:Order\"/>"
      "</dataBase>");
  auto document = parsed(reply);
  pugi::xml_node table = document.first_child().child("table");
  EXPECT_FALSE(table.text());  // the condition is good: no text node
  std::vector<std::string> cells;
  for (pugi::xml_node cell : table.children("cell")) cells.push_back(cell.first_child().value());
  EXPECT_EQ(cells, (std::vector<std::string>{"good", "good", "Table 'Client' is not linked to table 'Line'", "good"}));

  table = table.next_sibling("table");
  EXPECT_STREQ(table.first_child().value(), "Unknown table 'Lin'");
  EXPECT_FALSE(table.child("cell").first_child());  // no verdict under a rejected condition
  table = table.next_sibling("table");
  EXPECT_STREQ(table.first_child().value(), "Unknown column 'Nope' in table 'Order'");
  table = table.next_sibling("table");
  EXPECT_THAT(table.first_child().value(), HasSubstr("is not of the form Table:Column=Table:Column"));
}

TEST_F(ServerExchange, AnUnknownTableCodeRejectsEveryKeyword) {
  auto document = parsed(
      verdicts("<dataBase radical=\"null\"><field value=\"Order:Number\"/><table condition=\"Line:Order=Order:Id\">"
               "<cell value=\"Line:Qty\"/></table></dataBase>"));
  pugi::xml_node root = document.first_child();
  EXPECT_STREQ(root.child("field").first_child().value(), "Unknown table code 'null'");
  EXPECT_STREQ(root.child("table").first_child().value(), "Unknown table code 'null'");
  EXPECT_EQ(server_->post("/ValueParser", "<object/>", false).status, 400);
}

// Each demo template, read the way the analyser reads keywords, passes.
TEST_F(ServerExchange, TheDemoTemplatesPassVerification) {
  struct Case {
    const char* file;
    const char* code;
  } cases[] = {{"order.docx", "ORD"}, {"client.docx", "CLI"}};
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / c.file, std::string(valueserver::embeddedFile(c.file)));
    std::string xml = testsupport::readPackage(dir / c.file).at("word/document.xml");
    std::string text;
    std::regex run("<w:t(?: [^>]*)?>([^<]*)</w:t>");
    for (std::sregex_iterator it(xml.begin(), xml.end(), run), end; it != end; ++it) text += (*it)[1];

    pugi::xml_document request;
    pugi::xml_node root = request.append_child("dataBase");
    root.append_attribute("radical") = c.code;
    pugi::xml_node table;
    std::regex keyword("\\$\\$(.+?)\\$\\$");
    for (std::sregex_iterator it(text.begin(), text.end(), keyword), end; it != end; ++it) {
      std::string body = (*it)[1];
      pugi::xml_document unescape;
      templating::loadXml(unescape, "<k>" + body + "</k>");
      body = unescape.first_child().child_value();
      if (body.rfind("multival", 0) == 0) {
        std::string names = body.substr(9, body.find('"') - 9);
        for (std::size_t at = 0, comma; (comma = names.find(',', at)) != std::string::npos; at = comma + 1) {
          root.append_child("field").append_attribute("value") = names.substr(at, comma - at).c_str();
        }
      } else if (body.rfind("table", 0) == 0) {
        table = root.append_child("table");
        std::size_t open = body.find('"');
        table.append_attribute("condition") = body.substr(open + 1, body.find('"', open + 1) - open - 1).c_str();
      } else {
        (table ? table.append_child("cell") : root.append_child("field")).append_attribute("value") = body.c_str();
      }
    }
    std::string reply = verdicts(templating::xmlText(request));
    EXPECT_THAT(reply, HasSubstr(">good<")) << c.file;
    for (const char* rejected : {"Unknown", "not linked", "not a field", "not of the form"}) {
      EXPECT_THAT(reply, testing::Not(HasSubstr(rejected))) << c.file << ": " << reply;
    }
  }
}

}  // namespace
