/*
 * Supplies the editor's Japanese help texts for mission-script keys and the display names for unit
 * kinds. A section prefix picks one of the constant tables, and a key is then searched in that
 * table, with the numbered SUBGOAL route keys handled by pattern because they have no table rows.
 * Kind names are a separate lookup that falls back to the keyword itself. The texts only describe
 * defaults and limits; nothing here applies or checks them.
 */
#include "KeyHelp.h"

#include <map>

#include "platform/IniUnit.h"

namespace sc::edit {

namespace {

// Shared by the SUBGOAL keys that do not end in _X or _Y, whatever their number.
const char* const RouteActionHelp =
    "進路の k 番目の地点の動作。0 か書かれていないところで進路は終わり、最初から繰り返す。"
    "1 移動、2 到達で失敗、3 爆撃開始、4 爆撃終了、5 停止、6 メッセージ、7 自爆、8 任務完了";
const char* const RoutePointHelp = "進路の k 番目の地点の座標（動作 1 の地点だけが使う）。既定 4500";

// Also the fallback table for any prefix KeysOf does not recognise. Keys here and in the tables
// below must be spelled as IniFoldName returns them, because HelpOf folds only the key it is asked
// about.
const std::vector<TKeyHelp> GeneralKeys = {
    {"MAPNAME", "作戦名。ブリーフィングの一行目と、出撃前の題に出る（既定 NO_NAME）"},
    {"DESC", "ブリーフィングの説明の一行目。空の行もそのまま空行になる"},
    {"DESC2", "ブリーフィングの説明の二行目"},
    {"DESC3", "ブリーフィングの説明の三行目"},
    {"DESC4", "ブリーフィングの説明の四行目"},
    {"DESC5", "ブリーフィングの説明の五行目"},
    {"DESC6", "ブリーフィングの説明の六行目"},
    {"ORDER", "任務（既定「　情報なし」）"},
    {"SITUATION", "敵情（既定「　情報なし」）"},
    {"CONDITION_WIN", "成功条件（説明の文章だけ。勝ち負けは GOAL_WIN と DEFEND_MODE で決まる）"},
    {"CONDITION_DEFEAT", "失敗条件（同じく文章だけ）"},
    {"BY", "備考（既定「　特になし」）"},
    {"DEFEND_MODE", "1 で防衛戦：味方の目標ユニットが一つも残らないと失敗（既定 0）"},
    {"TAMA_KAZU", "自機の機銃の弾数（どの難易度でも同じ。既定 1000）"},
    {"BOMB_KAZU", "自機の爆弾の数（既定 10）"},
    {"ROCKET_KAZU", "自機のロケット弾の数（既定 10）"},
    {"START_X", "自機の出発点 X（既定 0）"},
    {"START_Y", "自機の出発点 Y（既定 8850）"},
    {"START_KAKU", "自機の最初の向き（度。0 が東、90 が南。既定 0）"},
    {"MAPFILE", "地形の地図ファイル（ゲームのフォルダの中の名前）。ないときやフォルダ名付きのときは allare.map"},
};

const std::vector<TKeyHelp> UnitKeys = {
    {"KIND", "ユニットの種類（大文字小文字も正確に）。知らない語の区画は空になる"},
    {"GOAL_WIN", "1 で目標ユニット。敵の目標はすべて破壊すれば成功、味方の目標は防衛戦で守るもの（既定 0）"},
    {"ATTRIBUTE_ENEMY", "1 で敵、0 で味方。一覧で「ATTRIBUTE_ENEMY」とある種類だけに効く（既定 1）"},
    {"ATTENTION_NOFIGHTER", "戦闘機以外のユニット（地上のもの、爆撃機）を目標にしてよいか（既定 1）"},
    {"ATTENTION_FIGHTER", "戦闘機を目標にしてよいか（既定 1）"},
    {"START_X", "出発点 X（絵の左上。既定 4500）"},
    {"START_Y", "出発点 Y（既定 4500）"},
    {"EX_VAL1", "最初の向き（度）。絵の向きだけで、動き出すと東から進路の方へ曲がる（既定 0）"},
};

const std::vector<TKeyHelp> TriggerKeys = {
    {"START_X", "範囲の左上 X"},
    {"START_Y", "範囲の左上 Y"},
    {"WIDTH", "範囲の幅"},
    {"HEIGHT", "範囲の高さ"},
    {"TEXT", "自機が範囲に入ったときに出る文（シフトJISで 255 バイトまで）"},
};

// START_X, GOAL_WIN and others recur across tables with different wording, so a key has to be
// looked up with its own section's prefix.
const std::vector<TKeyHelp> SpawnerKeys = {
    {"KIND", "出現させるユニットの種類"},
    {"GROUP", "数える組：0 味方戦闘機、1 敵戦闘機、2 戦闘機以外（既定は種類と陣営から）"},
    {"LIMIT", "組の数がこの値を超えない間、ユニットを出す（既定 5）"},
    {"GOAL_WIN", "1 で、出たユニットが目標になる"},
    {"ATTRIBUTE_ENEMY", "1 で敵、0 で味方（ATTRIBUTE_ENEMY の種類だけ）"},
    {"ATTENTION_NOFIGHTER", "出たユニットが戦闘機以外を目標にしてよいか"},
    {"ATTENTION_FIGHTER", "出たユニットが戦闘機を目標にしてよいか"},
    {"START_X", "出現地点 X"},
    {"START_Y", "出現地点 Y"},
};

// Keywords must match exactly, case included, since KindName does not fold its argument.
const std::map<std::string, std::string> KindNames = {
    {"C47", "輸送機 Ｃ－４７"}, {"BURENIMU", "ブレニム爆撃機"}, {"B17", "Ｂ－１７爆撃機"}, {"B24", "Ｂ－２４爆撃機"},
    {"DONRYU", "百式重爆撃機「呑龍」"}, {"KYUKYU", "九九式双発軽爆撃機"}, {"B29", "Ｂ－２９爆撃機"},
    {"SPITFIRE_MK5", "スピットファイア Mk.Ⅴ"}, {"SPITFIRE_MK1", "スピットファイア Mk.Ⅰ"}, {"HURRICANE", "ハリケーン"},
    {"P40", "Ｐ－４０"}, {"P51", "Ｐ－５１ ムスタング"}, {"YAK3", "ヤク３"}, {"F2A2", "バッファロー"},
    {"F4U", "Ｆ４Ｕ コルセア"}, {"F6F", "Ｆ６Ｆ ヘルキャット"}, {"MOSQUITO", "モスキート"}, {"P38", "Ｐ－３８"},
    {"P47", "Ｐ－４７ サンダーボルト"}, {"WM_HAYABUSA", "僚機：一式戦　隼"}, {"WM_HIEN", "僚機：三式戦　飛燕"},
    {"WM_NITAN", "僚機：二式単戦　鍾馗"}, {"WM_HAYATE", "僚機：四式戦　疾風"}, {"M3", "Ｍ３軽戦車"},
    {"M3_FRI", "Ｍ３軽戦車（もう一つの型）"}, {"T97", "九七式中戦車"}, {"M4", "Ｍ４中戦車"}, {"T34", "Ｔ－３４中戦車"},
    {"M16", "Ｍ１６対空自走車"}, {"M3HT", "Ｍ３半装軌車"}, {"AF_TRUCK", "トラック"}, {"AF_DUMP", "ダンプトラック"},
    {"JP_LORRY", "日本軍のトラック"}, {"AF_LORRY", "ローリー"}, {"AF_TRACTOR", "牽引車"}, {"H37MMHOU", "三七粍砲"},
    {"H75MMHOU", "七五粍高射砲"}, {"155MMHOU", "一五五粍砲"}, {"25PDHOU", "二十五ポンド砲"}, {"TAIKU_MG", "対空機銃"},
    {"FLETCHER", "フレッチャー級駆逐艦"}, {"FUELCAN", "燃料缶"}, {"BUNKER", "トーチカ"}, {"OILTANK", "油槽"},
    {"FACTORY", "工場"}, {"WARHOUSE", "倉庫（格納庫）"}, {"LONGTENT", "天幕"},
};

}  // namespace

// The prefix is compared exactly and without a section number. The reference stays valid while the
// program runs, but these tables are built during static initialization, so initializers in other
// source files must not rely on them.
const std::vector<TKeyHelp>& KeysOf(const std::string& prefix) {
  if (prefix == "UNIT") return UnitKeys;
  if (prefix == "TRIGGER") return TriggerKeys;
  if (prefix == "SPAWNER") return SpawnerKeys;
  return GeneralKeys;
}

const char* HelpOf(const std::string& prefix, const std::string& key) {
  std::string folded = IniFoldName(key);
  for (const TKeyHelp& k : KeysOf(prefix))
    if (folded == k.Key) return k.Help;
  // Reached only after the table search fails, and for any prefix. SUBGOAL3_X gets the coordinate
  // text, SUBGOAL3 the action text.
  if (folded.starts_with("SUBGOAL")) return folded.ends_with("_X") || folded.ends_with("_Y") ? RoutePointHelp : RouteActionHelp;
  // Null means the key is unknown, so callers must test the result before using it as a string.
  return nullptr;
}

// An unlisted keyword comes back unchanged, so an empty one yields an empty string.
std::string KindName(const std::string& keyword) {
  auto found = KindNames.find(keyword);
  return found == KindNames.end() ? keyword : found->second;
}

}  // namespace sc::edit
