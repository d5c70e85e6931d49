TRACE TORVIX.DLL  Datum: 24.12.2026  Zeit: 07:15:02

INPUT: ====> N10 DRL21(1)
an old trace the panel keeps
