/*
 * Holds, as constexpr data, every element type a "#logic" macro cell can hold, plus constexpr
 * lookups over it. A catalogue row joins a line template to its CellType code in each of three
 * numberings, its placement rule, the positions and parameter bytes each element takes, and how
 * each parameter byte is read; a second table moves instances of retired element names into fixed
 * elements. All lookups are linear scans that return the first matching row. Nothing here
 * allocates or keeps state, so the tables can be used at compile time or at run time.
 */
#pragma once

// The element vocabulary of the "#logic" section. Every element type is one row of
// LogicCatalogue; the coder recognises lines by the rows' template prefixes and the decoder
// turns CellType codes back into rows, so both sides read the same numbers from here.

#include <array>
#include <cstdint>
#include <string_view>

#include "config/text_fields.h"
#include "images/conversions.h"

namespace trivane {

// ---- Element templates ----
// TAB, keyword, "*", Multi (elements per macro cell), "-", "?" for the instance number, then
// the pin groups: "(...)" digital inputs, "[...]" digital outputs, "{...}" analog inputs,
// "<...>" analog outputs. Pin labels only name positions; "NULL" is never connected.

// The line of an unused macro cell.
inline constexpr std::u16string_view cLogic_NP = u"\t---";

// OLD_PORT0..7 have a code only in the 4.0.x numbering; OldNamePlacements splits each one's
// instances 1..8 into four for one fixed port element and four for the next.
inline constexpr std::u16string_view cLogic_OLD_PORT0 = u"\tOLD_PORT0*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_OLD_PORT1 = u"\tOLD_PORT1*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_OLD_PORT2 = u"\tOLD_PORT2*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_OLD_PORT3 = u"\tOLD_PORT3*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_OLD_PORT4 = u"\tOLD_PORT4*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_OLD_PORT5 = u"\tOLD_PORT5*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_OLD_PORT6 = u"\tOLD_PORT6*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_OLD_PORT7 = u"\tOLD_PORT7*8-?(I)[O]";
// RELAY has only an input group, so TemplatePinList with '[' and ']' gives an empty list for it.
inline constexpr std::u16string_view cLogic_RELAY = u"\tRELAY*4-?(I)";
inline constexpr std::u16string_view cLogic_PORTN = u"\tPORTN*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_PORTE = u"\tPORTE*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_AINP = u"\tAINP*5-?<O>";
inline constexpr std::u16string_view cLogic_TEXTRX = u"\tTEXTRX*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_TEXTTX = u"\tTEXTTX*8-?(I)";
inline constexpr std::u16string_view cLogic_BUF = u"\tBUF*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_OR2 = u"\tOR2*4-?(I1,I2)[O,O]";
inline constexpr std::u16string_view cLogic_OR4 = u"\tOR4*2-?(I1,I2,I3,I4)[O,O,O,O]";
inline constexpr std::u16string_view cLogic_OR8 =
    u"\tOR8*1-?(I1,I2,I3,I4,I5,I6,I7,I8)[O,O,O,O,O,O,O,O]";
inline constexpr std::u16string_view cLogic_EXOR2 = u"\tEXOR2*4-?(I1,I2)[O,O]";
inline constexpr std::u16string_view cLogic_AND2 = u"\tAND2*4-?(I1,I2)[O,O]";
inline constexpr std::u16string_view cLogic_AND4 = u"\tAND4*2-?(I1,I2,I3,I4)[O,O,O,O]";
inline constexpr std::u16string_view cLogic_AND8 =
    u"\tAND8*1-?(I1,I2,I3,I4,I5,I6,I7,I8)[O,O,O,O,O,O,O,O]";
inline constexpr std::u16string_view cLogic_MONO = u"\tMONO*2-?(C,R,M)[Q,Q,Q,Q]";
inline constexpr std::u16string_view cLogic_T = u"\tT*8-?(T)[Q]";
inline constexpr std::u16string_view cLogic_TR = u"\tTR*4-?(T,R)[Q,Q]";
inline constexpr std::u16string_view cLogic_TRS = u"\tTRS*2-?(S,T,R)[Q,Q,Q,Q]";
inline constexpr std::u16string_view cLogic_D = u"\tD*4-?(D,C)[Q,Q]";
inline constexpr std::u16string_view cLogic_DRS = u"\tDRS*2-?(S,D,C,R)[Q,Q,Q,Q]";
inline constexpr std::u16string_view cLogic_JKR = u"\tJKR*2-?(J,C,K,R)[Q,Q,Q,Q]";
inline constexpr std::u16string_view cLogic_TORMONO = u"\tTORMONO*2-?(T1,T2,I,R)[Q,Q,O1,O2]";
inline constexpr std::u16string_view cLogic_LATCH =
    u"\tLATCH*1-?(D1,D2,D3,D4,D5,D6,C,R)[Q1,Q2,Q3,Q4,Q5,Q6]";
inline constexpr std::u16string_view cLogic_COUNTER_COMP =
    u"\tCOUNTER_COMP*1-?(UI1,UI2,DI1,DI2,R,L)[QMIN,QMAX,QR1,QR2,QR3,QR4,QR5,QR6]";
inline constexpr std::u16string_view cLogic_COUNTER_PROG =
    u"\tCOUNTER_PROG*1-?(UI1,UI2,DI1,DI2,R,L,MA,MB)[Q1,Q2,Q3,Q4,Q5,Q6,Q7,Q8]";
inline constexpr std::u16string_view cLogic_COUNTER_BIN =
    u"\tCOUNTER_BIN*1-?(UI1,UI2,DI1,DI2,R,L)[Q1,Q2,Q3,Q4,Q5,Q6,Q7,Q8]";
inline constexpr std::u16string_view cLogic_COUNTER_BCD =
    u"\tCOUNTER_BCD*1-?(UI1,UI2,DI1,DI2,R,L)[QA1,QB1,QC1,QD1,QA2,QB2,QB3,QB4]";
inline constexpr std::u16string_view cLogic_COUNTER_DEC =
    u"\tCOUNTER_DEC*1-?(UI1,UI2,DI1,DI2,R,L)[Q1,Q2,Q3,Q4,Q5,Q6,Q7,Q8]";
inline constexpr std::u16string_view cLogic_DECODER =
    u"\tDECODER*1-?(A,B,C,I1,I2,I3,I4,IN5)[Q1,Q2,Q3,Q4,Q5,Q6,Q7,Q8]";
inline constexpr std::u16string_view cLogic_MULTIPLEXER =
    u"\tMULTIPLEXER*1-?(A,B,C,D,I,A0,A1)[O,O,O,O,O,O,O,O]";
inline constexpr std::u16string_view cLogic_SHIFT_REG =
    u"\tSHIFT_REG*1-?(SL1,SL2,SR1,SR2,D,R,I)[Q1,Q2,Q3,Q4,Q5,Q6,Q7,Q8]";
// CLOCK, WEEK, DAY and MONTH have outputs only; asking TemplatePinList for '(' and ')' finds no
// bracket and yields an empty list.
inline constexpr std::u16string_view cLogic_CLOCK = u"\tCLOCK*8-?[O]";
inline constexpr std::u16string_view cLogic_WEEK = u"\tWEEK*8-?[O]";
inline constexpr std::u16string_view cLogic_DAY = u"\tDAY*4-?[O,O]";
inline constexpr std::u16string_view cLogic_MONTH = u"\tMONTH*8-?[O]";
inline constexpr std::u16string_view cLogic_BUTTON = u"\tBUTTON*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_INDICATOR = u"\tINDICATOR*8-?(I)";
inline constexpr std::u16string_view cLogic_OLD_AINP0 = u"\tOLD_AINP0*8-?<O>";
inline constexpr std::u16string_view cLogic_OLD_AINP1 = u"\tOLD_AINP1*8-?<O>";
inline constexpr std::u16string_view cLogic_ABUFOR = u"\tABUFOR*8-?{I}<O>";
// Two analog inputs and two outputs per element: ConnSpace 2 with four elements per cell.
inline constexpr std::u16string_view cLogic_ACOMPARATOR = u"\tACOMPARATOR*4-?{+,-}[O,O]";
inline constexpr std::u16string_view cLogic_AMPLIFIER = u"\tAMPLIFIER*4-?{+,-}<O,O>";
inline constexpr std::u16string_view cLogic_CORR_AMPLIFIER =
    u"\tCORR_AMPLIFIER*1-?{+,-}<O,O,O,O,O,O,O,O>";
inline constexpr std::u16string_view cLogic_ANALOG_SIGN =
    u"\tANALOG_SIGN*1-?{I}[L1,L2,L3,L4,L5,L6,L7,L8]";
inline constexpr std::u16string_view cLogic_A_C = u"\tA/C*8-?{I}";
// TemplatePinList finds a group by its bracket characters, not by its place, so analog inputs
// listed before the digital ones here are still read correctly.
inline constexpr std::u16string_view cLogic_ANAL_MUX =
    u"\tANAL_MUX*1-?{A,B,C,D}(A0,A1)<O,O,O,O,O,O,O,O>";
inline constexpr std::u16string_view cLogic_ANAL_DMUX =
    u"\tANAL_DMUX*1-?{I}(A0,A1,A2)<A,B,C,D,E,F,G,H>";
inline constexpr std::u16string_view cLogic_LIGHT_SCENES =
    u"\tLIGHT_SCENES*2-?(I1,I2,N,R)[Q1,Q2,Q3,R]";
inline constexpr std::u16string_view cLogic_BLINDS = u"\tBLINDS*2-?(U,D,S,T)[U,D,E]";
inline constexpr std::u16string_view cLogic_T_MEM = u"\tT_MEM*8-?(T)[Q]";
inline constexpr std::u16string_view cLogic_ERROR = u"\tERROR*8-?(R)[E]";
inline constexpr std::u16string_view cLogic_ANALOG_W_COMP = u"\tANALOG_W_COMP*2-?{+,-+,-}[H,M,L]";
inline constexpr std::u16string_view cLogic_D_DISPLAY = u"\tD_DISPLAY*1-?(I1,I2,I3,I4,I5,I6,I7,I8)";
inline constexpr std::u16string_view cLogic_VAR =
    u"\tVAR*1-?(I0,I1,I2,I3,I4,I5,I6,I7)[O1,O2,O3,O4,O5,O6,O7,O8]";
inline constexpr std::u16string_view cLogic_EXM8_1 = u"\tEXM8_1*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXM8_2 = u"\tEXM8_2*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXMV16_DL_L1 = u"\tEXMV16_DL_L1*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXMV16_DL_H1 = u"\tEXMV16_DL_H1*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXMV16_DL_L2 = u"\tEXMV16_DL_L2*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXMV16_DL_H2 = u"\tEXMV16_DL_H2*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXMV16_DL_L3 = u"\tEXMV16_DL_L3*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXMV16_DL_H3 = u"\tEXMV16_DL_H3*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXMV16_DL_L4 = u"\tEXMV16_DL_L4*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXMV16_DL_H4 = u"\tEXMV16_DL_H4*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXMV16_DR_L1 = u"\tEXMV16_DR_L1*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXMV16_DR_H1 = u"\tEXMV16_DR_H1*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXMV16_DR_L2 = u"\tEXMV16_DR_L2*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXMV16_DR_H2 = u"\tEXMV16_DR_H2*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXMV16_DR_L3 = u"\tEXMV16_DR_L3*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXMV16_DR_H3 = u"\tEXMV16_DR_H3*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXMV16_DR_L4 = u"\tEXMV16_DR_L4*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXMV16_DR_H4 = u"\tEXMV16_DR_H4*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_TERMINAL_D_1 = u"\tTERMINAL_D_1*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_TERMINAL_D_2 = u"\tTERMINAL_D_2*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_TERMINAL_D_3 = u"\tTERMINAL_D_3*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_TERMINAL_D_4 = u"\tTERMINAL_D_4*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_TERMINAL_D_5 = u"\tTERMINAL_D_5*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_TERMINAL_D_6 = u"\tTERMINAL_D_6*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_TERMINAL_D_7 = u"\tTERMINAL_D_7*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_TERMINAL_D_8 = u"\tTERMINAL_D_8*8-?(I)[O]";
inline constexpr std::u16string_view cLogic_EXMV16_AL_1 = u"\tEXMV16_AL_1*8-?{I}<O>";
inline constexpr std::u16string_view cLogic_EXMV16_AL_2 = u"\tEXMV16_AL_2*8-?{I}<O>";
inline constexpr std::u16string_view cLogic_EXMV16_AL_3 = u"\tEXMV16_AL_3*8-?{I}<O>";
inline constexpr std::u16string_view cLogic_EXMV16_AL_4 = u"\tEXMV16_AL_4*8-?{I}<O>";
inline constexpr std::u16string_view cLogic_EXMV16_AR_1 = u"\tEXMV16_AR_1*8-?{I}<O>";
inline constexpr std::u16string_view cLogic_EXMV16_AR_2 = u"\tEXMV16_AR_2*8-?{I}<O>";
inline constexpr std::u16string_view cLogic_EXMV16_AR_3 = u"\tEXMV16_AR_3*8-?{I}<O>";
inline constexpr std::u16string_view cLogic_EXMV16_AR_4 = u"\tEXMV16_AR_4*8-?{I}<O>";
inline constexpr std::u16string_view cLogic_TERMINAL_A_1 = u"\tTERMINAL_A_1*8-?{I}<O>";
inline constexpr std::u16string_view cLogic_TERMINAL_A_2 = u"\tTERMINAL_A_2*8-?{I}<O>";
inline constexpr std::u16string_view cLogic_TERMINAL_A_3 = u"\tTERMINAL_A_3*8-?{I}<O>";
inline constexpr std::u16string_view cLogic_TERMINAL_A_4 = u"\tTERMINAL_A_4*8-?{I}<O>";
inline constexpr std::u16string_view cLogic_TERMINAL_A_5 = u"\tTERMINAL_A_5*8-?{I}<O>";
inline constexpr std::u16string_view cLogic_TERMINAL_A_6 = u"\tTERMINAL_A_6*8-?{I}<O>";
inline constexpr std::u16string_view cLogic_TERMINAL_A_7 = u"\tTERMINAL_A_7*8-?{I}<O>";
inline constexpr std::u16string_view cLogic_TERMINAL_A_8 = u"\tTERMINAL_A_8*8-?{I}<O>";
inline constexpr std::u16string_view cLogic_GRADIENT_A = u"\tGRADIENT_A*2-?{I}<G>[F1,F2,F3]";
inline constexpr std::u16string_view cLogic_FORMULA = u"\tFORMULA*8-?(I)[0]";
inline constexpr std::u16string_view cLogic_ASTRO_CLK =
    u"\tASTROCLK*2-?(IA1,IA2,IU1,IU2)[NULL,F1,F2]";
// The analog output group comes before the digital one here, and the first digital output label is
// "NULL".
inline constexpr std::u16string_view cLogic_WEATHER =
    u"\tWEATHER*1-?<TEMP,A1,A2>[NULL,F1,F2,F3,F4]";
inline constexpr std::u16string_view cLogic_ROM_MEMORY =
    u"\tROM_MEMORY*1-?(A0,A1,A2,A3,A4,A5,A6,A7)[O0,O1,O2,O3,O4,O5,O6,O7]";
inline constexpr std::u16string_view cLogic_STEP_MOT_1 = u"\tSTEP_MOT_1*1-?(R,L,E,S1,S2,S3,S4,S5)";
inline constexpr std::u16string_view cLogic_STEP_MOT_2 = u"\tSTEP_MOT_2*1-?(R,L,E,S1,S2,S3,S4,S5)";
inline constexpr std::u16string_view cLogic_STEP_MOT_3 = u"\tSTEP_MOT_3*1-?(R,L,E,S1,S2,S3,S4,S5)";
inline constexpr std::u16string_view cLogic_STEP_MOT_4 = u"\tSTEP_MOT_4*1-?(R,L,E,S1,S2,S3,S4,S5)";
// Every row from GRADIENT_A on has KVA code 0, so these elements are accepted only in KVB images.
inline constexpr std::u16string_view cLogic_CONVERTER_CA = u"\tCONVERTER_CA*8-?(I)<O>";

// ---- The catalogue ----

// How the coder chooses the macro cell of an element.
enum TPlacement : std::uint8_t {
  // The plFixed rows are RELAY, PORTN, PORTE, AINP, the EXM8, EXMV16 and TERMINAL elements,
  // WEATHER and STEP_MOT_1..4; positions run 0..Multi−1, e.g. 0..4 for AINP.
  plFixed,   // the single cell of its type; the instance number is the position in it
  plPooled,  // any number of cells of its type; first free position when allocating
  // Every plMapped row has CodeKVA and CodeKVB 0, so such elements cannot be written as themselves
  // in 4.1.0 images and arrive only from 4.0.x codes or old names.
  plMapped,  // an old name, placed into a fixed element (OldNamePlacements)
};

// Kind of a parameter byte, as the controller reads it.
enum TParamKind : std::uint8_t {
  pkText,  // text reference: constant text or text variable
  pkVar,   // number reference: constant number or number variable, scaled by Frac
  pkBits,  // bit mask
  // pkByte ranges appear only in COUNTER_COMP, LIGHT_SCENES, ERROR, GRADIENT_A, ASTRO_CLK, WEATHER
  // and the STEP_MOT rows.
  pkByte,  // plain byte
};

// Parameter bytes First..Last of one side. Side 0 position b is parameter byte
// base + b of the 16 (Cnf0 then Cnf1), side 1 position b is Cnf1[base + b], where base is
// E_idx * SettSpace.
struct TParamRange {
  TParamKind Kind;
  // Side 0 addresses all 16 parameter bytes as one run, side 1 only Cnf1; for DAY (SettSpace 4)
  // element 2 has base 8, so its side-0 range 0..3 covers bytes 8..11 of the 16.
  std::uint8_t Side;
  // First and Last are inclusive and relative to base: WEATHER's {pkVar, 0, 3, 3} is the single
  // byte 3, while COUNTER_COMP's {pkByte, 1, 2, 7} is Cnf1[2..7].
  std::uint8_t First;
  std::uint8_t Last;
  TFracValue Frac;  // pkVar only
};

// Five is the most any row needs, and WEATHER fills all five; a row with more ranges needs this
// constant raised, since Params is a fixed array.
inline constexpr std::size_t cMaxParamRanges = 5;

// Lookups return pointers into LogicCatalogue, which has static storage, so they stay valid for
// the whole program. The array size 114 must match the listed rows: a shorter list would leave
// zero rows whose empty template prefix MatchElementPrefix matches for every line.
struct TLogicElement {
  // Also the key of FindElementByTemplate and of OldNamePlacements, compared by content.
  std::u16string_view Template;
  // KVA codes run 1..82 and KVB codes 1..104, each used once; both editions share numbers up to
  // EXMV16_DL_H4 (62) and then diverge, e.g. TERMINAL_D_1 is 63 in KVA and 71 in KVB.
  std::uint8_t CodeKVA;  // CellType written to KVA images (firmware 4.1.0); 0: not accepted
  std::uint8_t CodeKVB;  // CellType written to KVB images (firmware 4.1.0); 0: not accepted
  // Code40x is the KVA code + 4 for TEXTRX..INDICATOR (5..37 become 9..41) and + 6 for ABUFOR..VAR
  // (38..52 become 44..58), with 1..8, 42 and 43 held by the old names.
  std::uint8_t Code40x;  // CellType of KVA images before 4.1.0, read only; 0: none
  TPlacement Placement;
  // In every row Multi × ConnSpace is at most 8: RELAY 4 × 1, AINP 5 × 1, the rest exactly 8, e.g.
  // OR2 4 × 2.
  std::uint8_t ConnSpace;  // input and output positions per element
  // Multi × SettSpace stays within the 16 parameter bytes in every row; DAY 4 × 4 and MONTH 8 × 2
  // use all 16.
  std::uint8_t SettSpace;  // parameter bytes per element
  // Number of leading Params entries in use; entries past it are value-initialized and carry no
  // meaning, and rows with 0 leave the whole array value-initialized through {{}}.
  std::uint8_t ParamCount;
  std::array<TParamRange, cMaxParamRanges> Params;  // in the order the decoder writes them
};

// Columns: template, KVA code, KVB code, 4.0.x code, placement, ConnSpace, SettSpace, number of
// parameter ranges, parameter ranges {kind, side, first, last, scaling}.
// clang-format off
inline constexpr std::array<TLogicElement, 114> LogicCatalogue = {{
    {cLogic_OLD_PORT0, 0, 0, 1, plMapped, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_OLD_PORT1, 0, 0, 2, plMapped, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_OLD_PORT2, 0, 0, 3, plMapped, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_OLD_PORT3, 0, 0, 4, plMapped, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_OLD_PORT4, 0, 0, 5, plMapped, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_OLD_PORT5, 0, 0, 6, plMapped, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_OLD_PORT6, 0, 0, 7, plMapped, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_OLD_PORT7, 0, 0, 8, plMapped, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_RELAY, 1, 1, 0, plFixed, 1, 1, 1, {{{pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_PORTN, 2, 2, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_PORTE, 3, 3, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_AINP, 4, 4, 0, plFixed, 1, 1, 1, {{{pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_TEXTRX, 5, 5, 9, plPooled, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_TEXTTX, 6, 6, 10, plPooled, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_BUF, 7, 7, 11, plPooled, 1, 1, 0, {{}}},
    {cLogic_OR2, 8, 8, 12, plPooled, 2, 2, 0, {{}}},
    {cLogic_OR4, 9, 9, 13, plPooled, 4, 4, 0, {{}}},
    {cLogic_OR8, 10, 10, 14, plPooled, 8, 8, 0, {{}}},
    {cLogic_EXOR2, 11, 11, 15, plPooled, 2, 2, 0, {{}}},
    {cLogic_AND2, 12, 12, 16, plPooled, 2, 2, 0, {{}}},
    {cLogic_AND4, 13, 13, 17, plPooled, 4, 4, 0, {{}}},
    {cLogic_AND8, 14, 14, 18, plPooled, 8, 8, 0, {{}}},
    {cLogic_MONO, 15, 15, 19, plPooled, 4, 1, 1, {{{pkVar, 0, 0, 0, fvTime}}}},
    {cLogic_T, 16, 16, 20, plPooled, 1, 1, 0, {{}}},
    {cLogic_TR, 17, 17, 21, plPooled, 2, 2, 0, {{}}},
    {cLogic_TRS, 18, 18, 22, plPooled, 4, 4, 0, {{}}},
    {cLogic_D, 19, 19, 23, plPooled, 2, 2, 0, {{}}},
    {cLogic_DRS, 20, 20, 24, plPooled, 4, 4, 0, {{}}},
    {cLogic_JKR, 21, 21, 25, plPooled, 4, 4, 0, {{}}},
    {cLogic_TORMONO, 22, 22, 26, plPooled, 4, 2, 1, {{{pkVar, 0, 0, 1, fvTime}}}},
    {cLogic_LATCH, 23, 23, 27, plPooled, 8, 8, 0, {{}}},
    {cLogic_COUNTER_COMP, 24, 24, 28, plPooled, 8, 8, 4, {{{pkVar, 0, 0, 0, fvDirect}, {pkVar, 0, 2, 7, fvDirect}, {pkVar, 1, 0, 1, fvDirect}, {pkByte, 1, 2, 7, fvDirect}}}},
    {cLogic_COUNTER_PROG, 25, 25, 29, plPooled, 8, 8, 1, {{{pkVar, 0, 0, 0, fvDirect}}}},
    {cLogic_COUNTER_BIN, 26, 26, 30, plPooled, 8, 8, 1, {{{pkVar, 0, 0, 0, fvDirect}}}},
    {cLogic_COUNTER_BCD, 27, 27, 31, plPooled, 8, 8, 1, {{{pkVar, 0, 0, 0, fvDirect}}}},
    {cLogic_COUNTER_DEC, 28, 28, 32, plPooled, 8, 8, 1, {{{pkVar, 0, 0, 0, fvDirect}}}},
    {cLogic_DECODER, 29, 29, 33, plPooled, 8, 8, 0, {{}}},
    {cLogic_MULTIPLEXER, 30, 30, 34, plPooled, 8, 8, 0, {{}}},
    {cLogic_SHIFT_REG, 31, 31, 35, plPooled, 8, 8, 1, {{{pkVar, 0, 0, 0, fvDirect}}}},
    {cLogic_CLOCK, 32, 32, 36, plPooled, 1, 1, 2, {{{pkVar, 0, 0, 0, fvStamp}, {pkVar, 1, 0, 0, fvStamp}}}},
    {cLogic_WEEK, 33, 33, 37, plPooled, 1, 1, 1, {{{pkBits, 0, 0, 0, fvDirect}}}},
    {cLogic_DAY, 34, 34, 38, plPooled, 2, 4, 1, {{{pkBits, 0, 0, 3, fvDirect}}}},
    {cLogic_MONTH, 35, 35, 39, plPooled, 1, 2, 1, {{{pkBits, 0, 0, 1, fvDirect}}}},
    {cLogic_BUTTON, 36, 36, 40, plPooled, 1, 1, 1, {{{pkText, 0, 0, 0, fvDirect}}}},
    {cLogic_INDICATOR, 37, 37, 41, plPooled, 1, 1, 1, {{{pkText, 0, 0, 0, fvDirect}}}},
    {cLogic_OLD_AINP0, 0, 0, 42, plMapped, 1, 1, 2, {{{pkVar, 0, 0, 0, fvAnalog}, {pkVar, 1, 0, 0, fvAnalog}}}},
    {cLogic_OLD_AINP1, 0, 0, 43, plMapped, 1, 1, 2, {{{pkVar, 0, 0, 0, fvAnalog}, {pkVar, 1, 0, 0, fvAnalog}}}},
    {cLogic_ABUFOR, 38, 38, 44, plPooled, 1, 1, 2, {{{pkVar, 0, 0, 0, fvAnalog}, {pkVar, 1, 0, 0, fvAnalog}}}},
    {cLogic_ACOMPARATOR, 39, 39, 45, plPooled, 2, 1, 1, {{{pkVar, 0, 0, 0, fvAnalog}}}},
    {cLogic_AMPLIFIER, 40, 40, 46, plPooled, 2, 1, 2, {{{pkVar, 0, 0, 0, fvAnalog}, {pkVar, 1, 0, 0, fvAnalog}}}},
    {cLogic_CORR_AMPLIFIER, 41, 41, 47, plPooled, 8, 8, 2, {{{pkVar, 0, 0, 7, fvAnalog}, {pkVar, 1, 0, 7, fvAnalog}}}},
    {cLogic_ANALOG_SIGN, 42, 42, 48, plPooled, 8, 8, 2, {{{pkVar, 0, 0, 7, fvAnalog}, {pkText, 1, 0, 7, fvDirect}}}},
    {cLogic_A_C, 43, 43, 49, plPooled, 1, 1, 2, {{{pkVar, 0, 0, 0, fvAnalog}, {pkVar, 1, 0, 0, fvDirect}}}},
    {cLogic_ANAL_MUX, 44, 44, 50, plPooled, 8, 8, 0, {{}}},
    {cLogic_ANAL_DMUX, 45, 45, 51, plPooled, 8, 8, 0, {{}}},
    {cLogic_LIGHT_SCENES, 46, 46, 52, plPooled, 4, 1, 2, {{{pkByte, 0, 0, 0, fvDirect}, {pkVar, 1, 0, 0, fvTime}}}},
    {cLogic_BLINDS, 47, 47, 53, plPooled, 4, 2, 1, {{{pkVar, 0, 0, 1, fvTime}}}},
    {cLogic_T_MEM, 48, 48, 54, plPooled, 1, 1, 0, {{}}},
    {cLogic_ERROR, 49, 49, 55, plPooled, 1, 1, 1, {{{pkByte, 0, 0, 0, fvDirect}}}},
    {cLogic_ANALOG_W_COMP, 50, 50, 56, plPooled, 4, 1, 1, {{{pkVar, 0, 0, 0, fvAnalog}}}},
    {cLogic_D_DISPLAY, 51, 51, 57, plPooled, 8, 8, 1, {{{pkText, 0, 0, 7, fvDirect}}}},
    {cLogic_VAR, 52, 52, 58, plPooled, 8, 8, 1, {{{pkVar, 0, 0, 1, fvDirect}}}},
    {cLogic_EXM8_1, 53, 53, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXM8_2, 54, 54, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_DL_L1, 55, 55, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_DL_H1, 56, 56, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_DL_L2, 57, 57, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_DL_H2, 58, 58, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_DL_L3, 59, 59, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_DL_H3, 60, 60, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_DL_L4, 61, 61, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_DL_H4, 62, 62, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_DR_L1, 0, 63, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_DR_H1, 0, 64, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_DR_L2, 0, 65, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_DR_H2, 0, 66, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_DR_L3, 0, 67, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_DR_H3, 0, 68, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_DR_L4, 0, 69, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_DR_H4, 0, 70, 0, plFixed, 1, 1, 2, {{{pkBits, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_TERMINAL_D_1, 63, 71, 0, plFixed, 1, 1, 0, {{}}},
    {cLogic_TERMINAL_D_2, 64, 72, 0, plFixed, 1, 1, 0, {{}}},
    {cLogic_TERMINAL_D_3, 65, 73, 0, plFixed, 1, 1, 0, {{}}},
    {cLogic_TERMINAL_D_4, 66, 74, 0, plFixed, 1, 1, 0, {{}}},
    {cLogic_TERMINAL_D_5, 67, 75, 0, plFixed, 1, 1, 0, {{}}},
    {cLogic_TERMINAL_D_6, 68, 76, 0, plFixed, 1, 1, 0, {{}}},
    {cLogic_TERMINAL_D_7, 69, 77, 0, plFixed, 1, 1, 0, {{}}},
    {cLogic_TERMINAL_D_8, 70, 78, 0, plFixed, 1, 1, 0, {{}}},
    {cLogic_EXMV16_AL_1, 71, 79, 0, plFixed, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_AL_2, 72, 80, 0, plFixed, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_AL_3, 73, 81, 0, plFixed, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_AL_4, 74, 82, 0, plFixed, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_AR_1, 0, 83, 0, plFixed, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_AR_2, 0, 84, 0, plFixed, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_AR_3, 0, 85, 0, plFixed, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_EXMV16_AR_4, 0, 86, 0, plFixed, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_TERMINAL_A_1, 75, 87, 0, plFixed, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_TERMINAL_A_2, 76, 88, 0, plFixed, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_TERMINAL_A_3, 77, 89, 0, plFixed, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_TERMINAL_A_4, 78, 90, 0, plFixed, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_TERMINAL_A_5, 79, 91, 0, plFixed, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_TERMINAL_A_6, 80, 92, 0, plFixed, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_TERMINAL_A_7, 81, 93, 0, plFixed, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_TERMINAL_A_8, 82, 94, 0, plFixed, 1, 1, 2, {{{pkText, 0, 0, 0, fvDirect}, {pkText, 1, 0, 0, fvDirect}}}},
    {cLogic_GRADIENT_A, 0, 95, 0, plPooled, 4, 4, 3, {{{pkVar, 0, 0, 0, fvDirect}, {pkVar, 0, 1, 3, fvAnalog}, {pkByte, 1, 1, 3, fvDirect}}}},
    {cLogic_FORMULA, 0, 96, 0, plPooled, 1, 1, 1, {{{pkText, 0, 0, 0, fvDirect}}}},
    {cLogic_ASTRO_CLK, 0, 97, 0, plPooled, 4, 4, 3, {{{pkVar, 0, 0, 3, fvDirect}, {pkVar, 1, 0, 1, fvAnalog}, {pkByte, 1, 2, 3, fvDirect}}}},
    {cLogic_WEATHER, 0, 98, 0, plFixed, 8, 8, 5, {{{pkText, 0, 0, 2, fvDirect}, {pkVar, 0, 3, 3, fvDirect}, {pkVar, 0, 4, 7, fvAnalog}, {pkByte, 1, 1, 2, fvDirect}, {pkByte, 1, 4, 7, fvDirect}}}},
    {cLogic_ROM_MEMORY, 0, 99, 0, plPooled, 8, 8, 1, {{{pkText, 0, 0, 1, fvDirect}}}},
    {cLogic_STEP_MOT_1, 0, 100, 0, plFixed, 8, 8, 4, {{{pkByte, 0, 0, 0, fvDirect}, {pkVar, 0, 2, 6, fvDirect}, {pkVar, 1, 0, 0, fvDirect}, {pkVar, 1, 2, 6, fvDirect}}}},
    {cLogic_STEP_MOT_2, 0, 101, 0, plFixed, 8, 8, 4, {{{pkByte, 0, 0, 0, fvDirect}, {pkVar, 0, 2, 6, fvDirect}, {pkVar, 1, 0, 0, fvDirect}, {pkVar, 1, 2, 6, fvDirect}}}},
    {cLogic_STEP_MOT_3, 0, 102, 0, plFixed, 8, 8, 4, {{{pkByte, 0, 0, 0, fvDirect}, {pkVar, 0, 2, 6, fvDirect}, {pkVar, 1, 0, 0, fvDirect}, {pkVar, 1, 2, 6, fvDirect}}}},
    {cLogic_STEP_MOT_4, 0, 103, 0, plFixed, 8, 8, 4, {{{pkByte, 0, 0, 0, fvDirect}, {pkVar, 0, 2, 6, fvDirect}, {pkVar, 1, 0, 0, fvDirect}, {pkVar, 1, 2, 6, fvDirect}}}},
    {cLogic_CONVERTER_CA, 0, 104, 0, plPooled, 1, 1, 1, {{{pkText, 0, 0, 0, fvDirect}}}},
}};
// clang-format on

// ---- Old names ----

// Instances FirstInstance..LastInstance of an old element go to position
// instance + PositionOffset of the fixed element Target.
struct TOldNamePlacement {
  // Each OLD_PORT name has two rows that split its eight instances, while each OLD_AINP name has a
  // single row.
  std::u16string_view Template;
  // Inclusive bounds, counted from 1.
  std::uint8_t FirstInstance;
  std::uint8_t LastInstance;
  // Every Target in the table is the template of a plFixed row.
  std::u16string_view Target;
  // Added to the 1-based instance to give the 0-based position: OLD_PORT0 instances 5..8 give
  // PORTN positions 0..3, and OLD_PORT1 instance 2 gives 2 + 3 = 5 in PORTN.
  std::int8_t PositionOffset;
};

// clang-format off
inline constexpr std::array<TOldNamePlacement, 18> OldNamePlacements = {{
    {cLogic_OLD_PORT0, 1, 4, cLogic_RELAY, -1},        {cLogic_OLD_PORT0, 5, 8, cLogic_PORTN, -5},
    {cLogic_OLD_PORT1, 1, 4, cLogic_PORTN, 3},         {cLogic_OLD_PORT1, 5, 8, cLogic_PORTE, -5},
    {cLogic_OLD_PORT2, 1, 4, cLogic_PORTE, 3},         {cLogic_OLD_PORT2, 5, 8, cLogic_EXM8_1, -5},
    {cLogic_OLD_PORT3, 1, 4, cLogic_EXM8_1, 3},        {cLogic_OLD_PORT3, 5, 8, cLogic_EXM8_2, -5},
    {cLogic_OLD_PORT4, 1, 4, cLogic_EXM8_2, 3},        {cLogic_OLD_PORT4, 5, 8, cLogic_EXMV16_DL_L1, -5},
    {cLogic_OLD_PORT5, 1, 4, cLogic_EXMV16_DL_L1, 3},  {cLogic_OLD_PORT5, 5, 8, cLogic_EXMV16_DL_H1, -5},
    {cLogic_OLD_PORT6, 1, 4, cLogic_EXMV16_DL_H1, 3},  {cLogic_OLD_PORT6, 5, 8, cLogic_EXMV16_DL_L2, -5},
    {cLogic_OLD_PORT7, 1, 4, cLogic_EXMV16_DL_L2, 3},  {cLogic_OLD_PORT7, 5, 8, cLogic_EXMV16_DL_H2, -5},
    {cLogic_OLD_AINP0, 1, 3, cLogic_AINP, -1},
    {cLogic_OLD_AINP1, 7, 8, cLogic_AINP, -4},
}};
// clang-format on

// CellType codes of the old analog inputs, handed to the parameter coder so that it builds
// their formula text.
inline constexpr std::uint8_t cOldAinp0Code = 42;
inline constexpr std::uint8_t cOldAinp1Code = 43;

// ---- Lookups ----

enum TCellNumbering : std::uint8_t {
  cnKVA410,  // KVA images of firmware 4.1.0 and later
  cnKVB410,  // KVB images of firmware 4.1.0 and later
  cnKVA40x,  // KVA images before 4.1.0
};

// Reads the code column for Numbering. A value outside the three enumerators falls through to 0,
// which FindElementByCode never matches because it returns early on Code 0.
constexpr std::uint8_t ElementCode(const TLogicElement& Element, TCellNumbering Numbering) {
  switch (Numbering) {
    case cnKVA410:
      return Element.CodeKVA;
    case cnKVB410:
      return Element.CodeKVB;
    case cnKVA40x:
      return Element.Code40x;
  }
  return 0;
}

// The keyword: from after the TAB up to "*".
constexpr std::u16string_view ElementKeyword(std::u16string_view Template) {
  // Example: "\tCOUNTER_COMP*1-..." has '*' at index 13, so substr(1, 12) gives "COUNTER_COMP";
  // the length is star − 1 because the keyword starts at index 1.
  const std::size_t star = Template.find(u'*');
  // Without '*', as in cLogic_NP, npos keeps everything after the TAB, here "---".
  return Template.substr(1, star == std::u16string_view::npos ? star : star - 1);
}

// The part of a template before "?": what a "#logic" line of the element begins with.
constexpr std::u16string_view ElementPrefix(std::u16string_view Template) {
  // The prefix keeps "*Multi-", e.g. "\tT*8-" for T, so "\tTR*4-" and "\tT_MEM*8-" lines do not
  // match T; a template without '?' comes back whole.
  return Template.substr(0, Template.find(u'?'));
}

// The pin labels between Open and Close in a template, e.g. "I1,I2" of "(I1,I2)"; empty when
// the template has no such list.
constexpr std::u16string_view TemplatePinList(std::u16string_view Template, char16_t Open,
                                              char16_t Close) {
  const std::size_t open = Template.find(Open);
  const std::size_t close = Template.find(Close);
  // Only the first Open and the first Close are used; if that Close comes before that Open, the
  // list counts as absent.
  if (open == std::u16string_view::npos || close == std::u16string_view::npos || open >= close) {
    return {};
  }
  // For "(A0,A1,A2)" in ANAL_DMUX, open + 1 and close − open − 1 select "A0,A1,A2" without the
  // brackets.
  return Template.substr(open + 1, close - open - 1);
}

// Multi is taken from the template text by Get_Multi, so catalogue rows carry no separate count.
constexpr std::int32_t ElementMulti(const TLogicElement& Element) {
  return Get_Multi(Element.Template);
}

// The row of a CellType code; nullptr for 0 and for codes the numbering does not have.
constexpr const TLogicElement* FindElementByCode(TCellNumbering Numbering, std::uint8_t Code) {
  // The early return is needed because each column holds 0 for rows absent from that numbering;
  // scanning for 0 would return the first such row, e.g. OLD_PORT0 for cnKVA410.
  if (Code == 0) return nullptr;
  // Nonzero codes are unique within each column, so the first hit is the only one.
  for (const TLogicElement& e : LogicCatalogue) {
    if (ElementCode(e, Numbering) == Code) return &e;
  }
  return nullptr;
}

// Matches templates by content, not by address, so any equal string finds the row; cLogic_NP has
// no row and gives nullptr.
constexpr const TLogicElement* FindElementByTemplate(std::u16string_view Template) {
  for (const TLogicElement& e : LogicCatalogue) {
    if (e.Template == Template) return &e;
  }
  return nullptr;
}

// The row whose template prefix begins Line; nullptr when none does.
constexpr const TLogicElement* MatchElementPrefix(std::u16string_view Line) {
  // Rows are tried in catalogue order. Since every prefix ends with "*Multi-" right after a
  // keyword that no other row shares, at most one row can match a line. An unused cell's "\t---"
  // matches none and gives nullptr.
  for (const TLogicElement& e : LogicCatalogue) {
    if (Line.starts_with(ElementPrefix(e.Template))) return &e;
  }
  return nullptr;
}

// Where instance Instance of an old element goes; nullptr when the old element has no such
// instance.
constexpr const TOldNamePlacement* FindOldNamePlacement(std::u16string_view Template,
                                                        std::int32_t Instance) {
  // Instance is compared as int32 against the uint8 bounds, so 0, negative values and values above
  // 8 find nothing; OLD_AINP1 instance 5 returns nullptr, while OLD_PORT7 instance 6 gives
  // EXMV16_DL_H2 at position 6 − 5 = 1.
  for (const TOldNamePlacement& p : OldNamePlacements) {
    if (p.Template == Template && Instance >= p.FirstInstance && Instance <= p.LastInstance) {
      return &p;
    }
  }
  return nullptr;
}

}  // namespace trivane
