; Mask definitions of the milling cycles (example panel); the layout is
; explained in ..\drill\drilling.com.  A string parameter is written in the
; template line with its quotes, e.g. """<<TOOL<<""": an empty call gives
; it the empty string "".

//M(FACEMILL/"Face milling"/"face.bmp")
DEF RTP=(R//10/"Retraction plane"), RFP=(R//0/"Reference plane")
DEF SDIS=(R//2/"Safety distance"), DP=(R//-1/"Final depth")
DEF PA=(R//0/"Start point X"), PO=(R//0/"Start point Y")
DEF LENG=(R//100/"Length"), WID=(R//50/"Width")
//END
OUTPUT(FACE)
  MIL31(RTP,RFP,SDIS,DP,PA,PO,LENG,WID)
END_OUTPUT

//M(RECTPOCKET/"Rectangular pocket"/"rpocket.bmp")
DEF TOOL=(S//"T1"/"Tool name")
DEF RTP=(R//10/"Retraction plane"), RFP=(R//0/"Reference plane")
DEF SDIS=(R//2/"Safety distance"), DP=(R//-8/"Pocket depth")
DEF LENG=(R//60/"Pocket length"), WID=(R//40/"Pocket width"),
    CRAD=(R//5/"Corner radius")
DEF MID(1)=(R//2/"Maximum infeed depth")
//END
OUTPUT(POCKET,1)
  PKT32("""<<TOOL<<""",RTP,RFP,SDIS,DP,LENG,WID,CRAD,MID)
END_OUTPUT

//M(CIRCPOCKET/"Circular pocket"/"cpocket.bmp")
DEF TOOL=(S//"T1"/"Tool name")
DEF RTP=(R//10/"Retraction plane"), RFP=(R//0/"Reference plane")
DEF SDIS=(R//2/"Safety distance"), DP=(R//-8/"Pocket depth")
DEF PRAD=(R//20/"Pocket radius")
DEF CPA=(R//0/"Centre X"), CPO=(R//0/"Centre Y")
//END
OUTPUT(CPOCKET)
  PKT33("""<<TOOL<<""",RTP,RFP,SDIS,DP,PRAD,CPA,CPO)
END_OUTPUT

//M(SLOT/"Longitudinal slot"/"slot.bmp")
DEF RTP=(R//10/"Retraction plane"), RFP=(R//0/"Reference plane")
DEF SDIS=(R//2/"Safety distance"), DP=(R//-5/"Slot depth")
DEF LENG=(R//30/"Slot length"), WID=(R//8/"Slot width")
//END
OUTPUT(SLOT)
  GRV34(RTP,RFP,SDIS,DP,LENG,WID)
END_OUTPUT
