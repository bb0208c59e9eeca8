#!basic-start=2
1 REM [1][7][PRINT][#a note]
2 PRINT "#%#[128]"
