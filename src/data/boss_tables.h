// boss_tables.h - the boss's two tuning tables and their CSV files
// (BossStatusPath and BossCollPath).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "common/game_types.h"

// Seven floats in the column order of BossStatus.csv.
struct BossStatus {
    float Hp = 0.0f;
    float LightAttackPower = 0.0f;
    float HeavyAttackPower = 0.0f;
    float ComboAttackPower = 0.0f;
    float JumpAttackPower = 0.0f;
    float MoveSpeed = 0.0f;
    float CollSize = 0.0f;
};

// Fifteen floats in the column order of BossColl.csv.
struct BossColl {
    float bodySize = 0.0f;
    CapsuleEnds fist;
    float fistSize = 0.0f;
    CapsuleEnds claw;
    float clawSize = 0.0f;
};

// The faults of the tables that reading has named on stderr this run, each as
// printed up to its consequence ("<file>: line 2 has 6 fields, not 7"): a
// fault is named once, though the tables are read at load, on resets and on
// every entry to the edit mode. Starts empty; only the test reset empties it.
extern std::set<std::string> tableFaultsSaid;

std::vector<std::string> SplitCsvLine(const std::string& line);
void ReadBossStatus(const std::string& path, BossStatus& status);
void ReadBossColl(const std::string& path, BossColl& coll);
void WriteBossStatus(const std::string& path, const BossStatus& status);
void WriteBossColl(const std::string& path, const BossColl& coll);
