// The margin-style intent and its companions, and the definition resource that the host's menu
// is built from.
#include "EnumResolutionResult.h"
#include "IntentDefinition.h"
#include "MarginStyleIntent.h"
#include "MarginStyleIntentResponse.h"

#include <QBuffer>
#include <QSet>

#include <gtest/gtest.h>

TEST(MarginStyleIntent, RawValuesAreCheckedAsUnsignedNumbers) {
    // Each case gives a raw value and whether it should convert to a style enum value (0 to 2) and
    // to a response code (0 to 6); negatives, including the most negative qint64, and 7 convert to
    // neither.
    const struct {
        qint64 raw;
        bool isEnum;
        bool isResponseCode;
    } cases[] = {{-1, false, false}, {0, true, true},
                 {1, true, true},    {2, true, true},
                 {3, false, true},   {6, false, true},
                 {7, false, false},  {std::numeric_limits<qint64>::min(), false, false}};
    for (const auto &c : cases) {
        const auto value = Enum::fromRawValue(c.raw);
        EXPECT_EQ(value.has_value(), c.isEnum) << c.raw;
        // Only a value that converted is checked for a round trip: raw 2 yields a value whose
        // rawValue() is 2 again.
        if (value) {
            EXPECT_EQ(value->rawValue(), c.raw);
        }
        const auto code = MarginStyleIntentResponseCode::fromRawValue(c.raw);
        EXPECT_EQ(code.has_value(), c.isResponseCode) << c.raw;
        if (code) {
            EXPECT_EQ(code->rawValue(), c.raw);
        }
    }
    EXPECT_EQ(Enum::fromRawValue(0), Enum::unset);
    EXPECT_EQ(Enum::fromRawValue(1), Enum::withMargins);
    EXPECT_EQ(Enum::fromRawValue(2), Enum::withoutMargins);
    // Two values built from the same raw number compare and hash equal, so the set holds one
    // element.
    EXPECT_EQ(QSet<Enum>({Enum::withMargins, *Enum::fromRawValue(1)}).size(), 1);
}

TEST(MarginStyleIntent, StyleIsAParameterValueKeptAsStoredAndArchived) {
    MarginStyleIntent intent;
    // A fresh intent reports 0 for style, the same raw value as Enum::unset.
    EXPECT_EQ(intent.style(), 0) << "never set";
    intent.setStyle(Enum::withoutMargins);
    // The typed setter stores the raw value 2 under the parameter name "style", where the generic
    // accessor reads it.
    EXPECT_EQ(intent.valueForParameter(QStringLiteral("style")).toLongLong(), 2);
    // 9 lies outside the enum's 0 to 2 range, yet the generic setter stores it and style() returns
    // it unchanged.
    intent.setValueForParameter(QStringLiteral("style"), 9);
    EXPECT_EQ(intent.style(), 9) << "not checked when read";

    // The writer lives in its own scope so it is finished before a reader is opened over the same
    // bytes.
    QByteArray archive;
    {
        QDataStream out(&archive, QIODevice::WriteOnly);
        intent.encode(out);
    }
    QDataStream in(archive);
    // The out-of-range 9 survives an encode and decode through the stream constructor.
    EXPECT_EQ(MarginStyleIntent(in).style(), 9);
}

TEST(MarginStyleIntent, ResponsesReportTheirCodeAndActivityButDoNotArchiveTheCode) {
    // A default response has code unspecified and no user activity.
    EXPECT_EQ(MarginStyleIntentResponse().code(), MarginStyleIntentResponseCode::unspecified);
    EXPECT_FALSE(MarginStyleIntentResponse().userActivity);

    // The activity pairs a type string with a dictionary mapping "style" to 2.
    const UserActivity activity{QStringLiteral("margin-style"), {{QStringLiteral("style"), 2}}};
    const MarginStyleIntentResponse response(MarginStyleIntentResponseCode::failureRequiringAppLaunch,
                                             activity);
    // failureRequiringAppLaunch has raw value 6, the highest code the definition lists.
    EXPECT_EQ(response.code().rawValue(), 6);
    EXPECT_EQ(response.userActivity, activity);

    QByteArray archive;
    {
        QDataStream out(&archive, QIODevice::WriteOnly);
        response.encode(out);
    }
    QDataStream in(archive);
    const MarginStyleIntentResponse restored(in);
    // After decoding, the code reads back as 0 rather than 6, while the user activity comes back
    // whole.
    EXPECT_EQ(restored.code().rawValue(), 0);
    EXPECT_EQ(restored.userActivity, activity);
}

TEST(MarginStyleIntent, ResolutionResultsCarryTheRawValue) {
    // Both factories keep the chosen resolution and store the enum's raw value: withoutMargins
    // gives 2, withMargins gives 1.
    const EnumResolutionResult success = EnumResolutionResult::success(Enum::withoutMargins);
    EXPECT_EQ(success.resolution(), IntentEnumResolutionResult::Resolution::success);
    EXPECT_EQ(success.resolvedValue(), 2);
    const EnumResolutionResult confirm = EnumResolutionResult::confirmationRequired(Enum::withMargins);
    EXPECT_EQ(confirm.resolution(), IntentEnumResolutionResult::Resolution::confirmationRequired);
    EXPECT_EQ(confirm.resolvedValue(), 1);
}

TEST(MarginStyleIntent, TheDefinitionResourceMatchesTheTypes) {
    // The intent is looked up in the JSON resource by its runtime name; the result is optional and
    // empty when loading fails.
    const auto definition =
        IntentDefinition::load(QStringLiteral(":/widget/MarginStyleIntent.intentdefinition.json"),
                               QString::fromLatin1(MarginStyleIntent::runtimeName));
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->responseClassName, QLatin1String(MarginStyleIntentResponse::runtimeName));
    // The resource must list codes 0 through 6 in order, the same range
    // MarginStyleIntentResponseCode::fromRawValue accepts.
    EXPECT_EQ(definition->responseCodes, QList<qint64>({0, 1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(definition->parameters.size(), 1);
    const IntentDefinition::Parameter &style = definition->parameters.front();
    EXPECT_EQ(style.name, QLatin1String(MarginStyleIntent::styleParameter));
    EXPECT_EQ(style.type, QStringLiteral("Enum"));
    // The three enum entries must appear in raw-value order 0, 1, 2, each with a non-empty display
    // name.
    ASSERT_EQ(style.values.size(), 3);
    for (qsizetype i = 0; i < style.values.size(); ++i) {
        EXPECT_EQ(style.values[i].rawValue, i);
        EXPECT_FALSE(style.values[i].displayName.isEmpty());
    }
    // An intent name absent from the resource gives an empty result, as does text that is not
    // JSON.
    EXPECT_FALSE(IntentDefinition::load(QStringLiteral(":/widget/MarginStyleIntent.intentdefinition.json"),
                                        QStringLiteral("OtherIntent")));
    EXPECT_FALSE(IntentDefinition::read("not json", QString::fromLatin1(MarginStyleIntent::runtimeName)));
}
