#pragma once

#include "api/vi_ro_zedi.h"
#include "models/skill_record.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv::ViRoZedi {

// Skills under "/api/v1/skills": list, detail, file content, update, delete and
// upload. The skill name enters the path as one percent-encoded segment; "projectId"
// is sent only when it is not empty, and an empty query sends no query at all.

/// Env::baseUrl() + "/api/v1/skills" + path, with the query when it has items.
[[nodiscard]] QUrl _skillUri(const QString& path, const std::optional<QUrlQuery>& queryParameters = std::nullopt);

/// The skills visible in a project (or the user's own). Empty on any failure.
QCoro::Task<QList<SkillRecord>> listSkills(QString projectId);

/// The same list for screens that must tell a failure from an empty list: throws
/// ApiException "Failed to load skills (HTTP n)" for another status, "Network error"
/// (status 0) for a transport failure, a missing token or a reply of the wrong shape.
QCoro::Task<QList<SkillRecord>> fetchSkills(QString projectId);

/// One skill with its instruction and files. None on any failure.
QCoro::Task<std::optional<SkillRecord>> getSkillDetail(QString skillName, QString projectId);

/// The text of one file attached to a skill. None on any failure.
QCoro::Task<std::optional<QString>> getSkillFileContent(QString skillName, QString path, QString projectId);

/// Replaces a skill with new SKILL.md text; returns the service's reply object.
/// Throws ApiException with the reply's "error" (else "Update failed (n)"), or
/// "Network error" (status 0) for any other failure.
QCoro::Task<Json> updateSkill(QString skillName, QString markdown, QString projectId);

/// Deletes a skill; true only on 200. False on any failure.
QCoro::Task<bool> deleteSkill(QString skillName, QString projectId);

/// Uploads a skill as SKILL.md text. A dry run lets the service rewrite it without
/// storing it (the reply's "skillMd"); a stored upload answers its "skillName".
/// Failures as for updateSkill, with "Upload failed (n)".
QCoro::Task<Json> uploadSkill(QString markdown, QString projectId, bool dryRun = false);

}  // namespace hv::ViRoZedi
