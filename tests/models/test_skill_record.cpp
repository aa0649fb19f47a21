// Skill records: reading and the SKILL.md text the editor starts from.
#include "core/json.h"
#include "models/skill_record.h"

#include <QTest>

#include <optional>

#include "test_main.h"

using namespace hv;

Q_DECLARE_METATYPE(std::optional<QString>)

class SkillRecordTest : public QObject {
  Q_OBJECT

 private slots:
  void readsWithDefaults() {
    const SkillRecord skill = SkillRecord::fromJson(Json::parse(R"({"name":"review","files":[1,"a.md",2.5,true]})"));
    QCOMPARE(skill.name, QStringLiteral("review"));
    QCOMPARE(skill.category, QStringLiteral("general"));
    QCOMPARE(skill.description, QString());
    QCOMPARE(skill.persisted, false);
    QCOMPARE(skill.instruction, std::optional<QString>());
    QCOMPARE(skill.files, QStringList({"1", "a.md", "2.5", "true"}));
    QCOMPARE(skill.builtin, false);
  }

  void readsEveryField() {
    const SkillRecord skill = SkillRecord::fromJson(Json::parse(
        R"({"name":"n","category":"c","description":"d","persisted":true,"instruction":"i","files":[],
            "builtin":true,"skillKey":"k","projectId":"p"})"));
    QCOMPARE(skill, (SkillRecord{"n", "c", "d", true, QStringLiteral("i"), {}, true}));
  }

  void wrongKindsFail_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("number name") << R"({"name":1})";
    QTest::newRow("number category") << R"({"category":1})";
    QTest::newRow("text persisted") << R"({"persisted":"true"})";
    QTest::newRow("files not a list") << R"({"files":"a.md"})";
    QTest::newRow("number skillKey") << R"({"skillKey":7})";
    QTest::newRow("list projectId") << R"({"projectId":[]})";
    QTest::newRow("number instruction") << R"({"instruction":1})";
  }
  void wrongKindsFail() {
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)SkillRecord::fromJson(Json::parse(text.toStdString())));
  }

  void toSkillMd_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<std::optional<QString>>("instruction");
    QTest::addColumn<QString>("expected");
    QTest::newRow("description and instruction")
        << "Finds faults" << std::optional<QString>("Do it.\n")
        << "---\nname: review\ncategory: eng\ndescription: \"Finds faults\"\n---\nDo it.\n";
    QTest::newRow("no instruction, no description")
        << "" << std::optional<QString>() << "---\nname: review\ncategory: eng\n---\n";
    QTest::newRow("instruction without a final line feed")
        << "" << std::optional<QString>("Body") << "---\nname: review\ncategory: eng\n---\nBody";
    QTest::newRow("own front matter, leading blanks kept")
        << "ignored" << std::optional<QString>("  \n---\nname: x\n---\nBody") << "  \n---\nname: x\n---\nBody";
    // The description is a double-quoted YAML scalar: what would end or break it is escaped.
    QTest::newRow("quote in description") << R"(Say "hi")" << std::optional<QString>()
                                          << "---\nname: review\ncategory: eng\ndescription: \"Say \\\"hi\\\"\"\n---\n";
    QTest::newRow("backslash and line breaks")
        << "a\\b\nc\r\nd" << std::optional<QString>()
        << "---\nname: review\ncategory: eng\ndescription: \"a\\\\b\\nc\\r\\nd\"\n---\n";
  }
  void toSkillMd() {
    QFETCH(QString, description);
    QFETCH(std::optional<QString>, instruction);
    QFETCH(QString, expected);
    SkillRecord skill;
    skill.name = QStringLiteral("review");
    skill.category = QStringLiteral("eng");
    skill.description = description;
    skill.instruction = instruction;
    QCOMPARE(skill.toSkillMd(), expected);
  }

  void emptySkillGivesExactlyFourLines() {
    SkillRecord skill;
    const QString md = skill.toSkillMd();
    QCOMPARE(md.count(QLatin1Char('\n')), 4);
    QVERIFY(md.endsWith(QLatin1String("---\n")));
  }
};

HV_TEST_GUILESS_MAIN(SkillRecordTest)
#include "test_skill_record.moc"
