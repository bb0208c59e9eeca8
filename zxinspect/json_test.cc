/*
 * Tests the writer and the checker that judges it. The checker is first tried alone on good and
 * bad texts, since the writer's tests then rely on it. Those compare the output with an exact
 * string and also ask IsJson, so a wrong expectation that is not valid JSON is noticed as well.
 */
#include "zxinspect/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "zxinspect/json_checker.h"

namespace zxinspect {
namespace {

using testing::JsonChecker;

TEST(JsonChecker, TellsJsonFromAlmostJson) {
  for (const char* good : {"{}", "[]", "0", "-1.5e+10", "\"a\\u00e9\\n\"", "{\"a\":[1,true,null]}",
                           " [ 1 , 2 ]\n", "\"\xC2\xA3\""}) {
    EXPECT_TRUE(JsonChecker::IsJson(good)) << good;
  }
  for (const char* bad : {"", "{", "[1,]", "{\"a\":1,}", "01", "1.", "+1", "\"\x01\"", "\"\\x\"",
                          "\"\xFF\"", "nul", "{} {}", "'a'", "{a:1}"}) {
    EXPECT_FALSE(JsonChecker::IsJson(bad)) << bad;
  }
}

TEST(JsonWriter, CommasNestingAndValues) {
  std::string out;
  JsonWriter json(out);
  json.BeginObject();
  json.Key("a");
  json.Integer(-3);
  json.Key("b");
  json.BeginArray();
  json.Bool(true);
  json.Null();
  // An empty object between other values shows that closing it brings back the array's own comma
  // state.
  json.BeginObject();
  json.EndObject();
  json.Number(0.5);
  // The shortest form wins, so this comes out as 1e+10 and not as eleven digits.
  json.Number(1e10);
  json.Number(std::nan(""));
  json.EndArray();
  json.Key("c");
  json.String("x");
  json.EndObject();
  EXPECT_EQ(out, "{\"a\":-3,\"b\":[true,null,{},0.5,1e+10,null],\"c\":\"x\"}");
  EXPECT_TRUE(JsonChecker::IsJson(out));
}

// The length given for the "nul" row keeps the zero byte and the x after it; a plain literal would
// end at the zero.
TEST(JsonWriter, StringsEscapedAndMadeValidUtf8) {
  const struct {
    std::string text;
    const char* json;
  } cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"\x1B[7mA\x1B[0m", "\"\\u001b[7mA\\u001b[0m\""},
      {"tab\tnl\n", "\"tab\\tnl\\n\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\xE2\x96\x98", "\"\xE2\x96\x98\""},                          // a graphic stays UTF-8
      {"\xF0\x9F\xAE\x8F", "\"\xF0\x9F\xAE\x8F\""},                  // four bytes too
      {"a\xA3z", "\"a\xEF\xBF\xBDz\""},                              // ISO 8859-1, not UTF-8
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // an overlong form
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
  };
  for (const auto& c : cases) {
    // A fresh string for each row, because the writer appends.
    std::string out;
    JsonWriter(out).String(c.text);
    EXPECT_EQ(out, c.json);
    EXPECT_TRUE(JsonChecker::IsJson(out)) << out;
  }
}

}  // namespace
}  // namespace zxinspect
