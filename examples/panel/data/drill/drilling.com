; Mask definitions of the drilling cycles (example panel).
; A mask: the line //M(NAME/title/picture), its DEF lines (one variable per
; cycle parameter; a line ending with a comma goes on in the next line), a
; line that ends the DEF lines, then the OUTPUT blocks of the mask.  The
; template line of an OUTPUT block writes the cycle call, one piece per
; parameter.  A variable written NAME(n) exists from OUTPUT version n on.

//M(CENTRE/"Centring"/"centre.bmp")
DEF RTP=(R//10/"Retraction plane"), RFP=(R//0/"Reference plane")
DEF SDIS=(R//2/"Safety distance")
DEF DP=(R//-3/"Final depth"), DTB=(R//0/"Dwell time at depth")
//END
OUTPUT(CENTRE)
  DRL21(RTP,RFP,SDIS,DP,DTB)
END_OUTPUT

//M(DRILL/"Drilling with dwell time"/"drill.bmp")
DEF RTP=(R//10/"Retraction plane"), RFP=(R//0/"Reference plane"),
    SDIS=(R//2/"Safety distance")
DEF DP=(R//-20/"Final depth"), DPR=(R//0/"Depth from reference plane"),
    DTB=(R//0/"Dwell time at depth")
//END
OUTPUT(DRILL)
  DRL22(RTP,RFP,SDIS,DP,DPR,DTB)
END_OUTPUT

//M(DEEPHOLE/"Deep-hole drilling"/"deep.bmp")
DEF RTP=(R//10/"Retraction plane"), RFP=(R//0/"Reference plane")
DEF SDIS=(R//2/"Safety distance"), DP=(R//-60/"Final depth")
DEF FDEP=(R//-10/"First drilling depth")  ; absolute
DEF DAM=(R//5/"Degression amount"), DTB=(R//0/"Dwell time at depth")
//END
OUTPUT(DEEP)
  DRL23(RTP,RFP,SDIS,DP,FDEP,DAM,DTB)
END_OUTPUT

//M(TAPPING/"Tapping"/"tap.bmp")
DEF RTP=(R//10/"Retraction plane"), RFP=(R//0/"Reference plane")
DEF SDIS=(R//2/"Safety distance"), DP=(R//-12/"Final depth")
DEF PIT=(R//1.5/"Thread pitch")
DEF SDAC(1)=(I//3/"Spindle direction after tapping")
DEF ENC(2)=(I//0/"Tap with encoder")
//END
OUTPUT(TAP,1)
  TAP24(RTP,RFP,SDIS,DP,PIT,SDAC)
END_OUTPUT
OUTPUT(TAP,2)
  TAP24(RTP,RFP,SDIS,DP,PIT,SDAC,ENC)
END_OUTPUT
