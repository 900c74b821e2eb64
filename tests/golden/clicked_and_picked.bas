'==============================================================================
 
'This version is only for use with MicroStation J version 7.01.xx.xx
' 
'                         DISCLAIMER
' Use of this program acknowledges this disclaimer of warranty:
' without limitation, the warranties of merchantability and of fitness
' of this program for any purpose.  Quennick Engineering Inc., assume
' no liability for damages direct, indirect, or consequential, which may result
' from the use of this programs.  We repeat Quennick Engineering Inc.
' does not warrant this program.
' Use this program at your own risk.
'
' Select case sub for toggling on/off attributes for view one only 

Sub ViewAttribsOnOff(attribVal As Integer, viewNumber As Integer, toggle As Integer)
    Dim invertToggle As Integer
    Dim viewNum As String

    viewNum = CStr(viewNumber - 1)
    If toggle = 0 Then
        invertToggle = 1
    Else
        invertToggle = 0
    End If
 
    Select Case attribVal
        Case 1
            ' ACS Triad
            stat = MbeCExpressionLong("tcb->ext_viewflags["+ viewNum +"].auxDisplay=" + CStr(toggle))
         Case 2
            ' Background
            stat = MbeCExpressionLong("tcb->ext_viewflags["+ viewNum + "].background=" + CStr(toggle))
        Case 3
            ' Constructions
            stat = MbeCExpressionLong("tcb->view["+ viewNum +"].flags.constructs=" + CStr(toggle))
        Case 4
            ' Dimensions
            stat = MbeCExpressionLong("tcb->view["+ viewNum +"].flags.dimens=" + CStr(toggle))
        Case 5
            ' Dynamics
            stat = MbeCExpressionLong("tcb->ext_viewflags["+ viewNum +"].inhibitDynamics=" + CStr(invertToggle))
        Case 6
            ' Data Fields
            stat = MbeCExpressionLong("tcb->view["+ viewNum +"].flags.ed_fields=" + CStr(toggle))
        Case 7
            ' Fast Cells
            stat = MbeCExpressionLong("tcb->view["+ viewNum +"].flags.fast_cell=" + CStr(toggle))
        Case 8
            ' Fast Curves
            stat = MbeCExpressionLong("tcb->view["+ viewNum +"].flags.fast_curve=" + CStr(toggle))
        Case 9
            ' Fast Font
            stat = MbeCExpressionLong("tcb->view["+ viewNum +"].flags.fast_font=" + CStr(invertToggle))
        Case 10
            ' Fast Ref Clipping
            stat = MbeCExpressionLong("tcb->ext_viewflags["+ viewNum +"].fastBoundaryClip=" + CStr(toggle))
        Case 11
            ' Fill
            stat = MbeCExpressionLong("tcb->ext_viewflags["+ viewNum +"].fill=" + CStr(toggle))
        Case 12
            ' Grid
            stat = MbeCExpressionLong("tcb->view["+ viewNum +"].flags.grid=" + CStr(toggle))
        Case 13
            ' Level Symbology
            stat = MbeCExpressionLong("tcb->view["+ viewNum +"].flags.lev_symb=" + CStr(toggle))
        Case 14
            ' Line Styles
            stat = MbeCExpressionLong("tcb->ext_viewflags["+ viewNum +"].inhibitLineStyles=" + CStr(invertToggle))
        Case 15
            ' Line Weights
            stat = MbeCExpressionLong("tcb->view["+ viewNum +"].flags.line_wghts=" + CStr(toggle))
        Case 16
            ' Patterns
            stat = MbeCExpressionLong("tcb->view["+ viewNum +"].flags.patterns=" + CStr(toggle))
        Case 17
            ' Ref Boundaries
            stat = MbeCExpressionLong("tcb->ext_viewflags["+ viewNum +"].refBoundaryDisplay=" + CStr(toggle))
        Case 18
            ' Tags
            stat = MbeCExpressionLong("tcb->ext_viewflags["+ viewNum +"].tagsOff=" + CStr(invertToggle))
        Case 19
            ' Text
            stat = MbeCExpressionLong("tcb->view["+ viewNum +"].flags.fast_text=" + CStr(invertToggle))
        Case 20
            ' Text Nodes
            stat = MbeCExpressionLong("tcb->view["+ viewNum +"].flags.text_nodes=" + CStr(toggle))
        Case 21
            If MbeDgnInfo.dgn3D = 1 Then
                ' Camera
                stat = MbeCExpressionLong("tcb->ext_viewflags["+ viewNum +"].camera=" + CStr(toggle))
            End If
    End Select
End Sub
Sub Main
Dim startPoint As MbePoint
Dim point As MbePoint, point2 As MbePoint
 ViewAttribsOnOff 1,1,0
 ViewAttribsOnOff 2,1,0
 ViewAttribsOnOff 3,1,0
 ViewAttribsOnOff 4,1,1
 ViewAttribsOnOff 5,1,1
 ViewAttribsOnOff 6,1,1
 ViewAttribsOnOff 7,1,0
 ViewAttribsOnOff 8,1,0
 ViewAttribsOnOff 9,1,0
 ViewAttribsOnOff 10,1,0
 ViewAttribsOnOff 11,1,0
 ViewAttribsOnOff 12,1,0
 ViewAttribsOnOff 14,1,1
 ViewAttribsOnOff 15,1,1
 ViewAttribsOnOff 16,1,1
 ViewAttribsOnOff 17,1,0
 ViewAttribsOnOff 18,1,0
 ViewAttribsOnOff 19,1,1
 ViewAttribsOnOff 20,1,0
 ViewAttribsOnOff 21,1,0
'-------------Views Section
 MbeSendCommand "VIEW OFF 8 "
 MbeSendCommand "VIEW OFF 7 "
 MbeSendCommand "VIEW OFF 6 "
 MbeSendCommand "VIEW ON 5 "
 MbeSendCommand "VIEW OFF 4 "
 MbeSendCommand "VIEW ON 3 "
 MbeSendCommand "VIEW OFF 2 "
 MbeSendCommand "VIEW ON 1 "
'-----------Locks Section--------
 MbeSetAppVariable "MGDSHOOK", "tcb->ext_locks.axis_lock", 0&
 MbeSendCommand "LOCK "
 MbeSetAppVariable "MGDSHOOK", "tcb->control.unit_lock", 0&
 MbeSendCommand "LOCK "
 MbeSetAppVariable "MGDSHOOK", "tcb->fbfdcn.snaplk", 1&
 MbeSendCommand "LOCK "
 MbeSetAppVariable "MGDSHOOK", "tcb->ext_locks.association", 0&
 MbeSendCommand "LOCK "
 MbeSetAppVariable "MGDSHOOK", "tcb->fbfdcn.levellk", 0&
 MbeSendCommand "LOCK "
 MbeSetAppVariable "MGDSHOOK", "tcb->fbfdcn.gglk", 0&
 MbeSendCommand "LOCK "
 MbeSetAppVariable "MGDSHOOK", "tcb->control.grid_lock", 0&
 MbeSendCommand "LOCK "
 MbeSetAppVariable "MGDSHOOK", "tcb->fbfdcn.txnodelk", 0&
 MbeSendCommand "LOCK "
 MbeSetAppVariable "MGDSHOOK", "tcb->cntrl1.boresite", 1&
 MbeSendCommand "LOCK "
 MbeSetAppVariable "MGDSHOOK", "tcb->ext_locks.depthLock", 0&
 MbeSendCommand "LOCK "
 MbeSetAppVariable "DGNSET", "dgnSet.hiliteColor", 4&
'-----------Display Mode Section--------    
 MbeSetAppVariable "USERPREF","savePrefs.extFlags.twoOverallWindows", 0&
'-----------Fence Mode Section--------
 MbeSendCommand "LOCK FENCE CLIP"
'-----------Measure Mode Section--------
 MbeSetAppVariable " MEASURE", "msToolSettings.measureDistance.mode", 0&
    MbeSendCommand " MEASURE DISTANCE ICON "
'-----------Snap Mode Section--------
 MbeSetAppVariable "MGDSHOOK", "tcb->defaultSnapMode", 2&, 255&
'-----------Application Section--------
 MbeSendCommand "Accudraw Quit "
'-----------Predefined Section--------
'-----------Set Tentative Point mode to Locate--------
 MbeSendCommand "set tpmode locate"
'-----------Set Active Scale and Angle--------
 MbeSendCommand "aa=0"
 MbeSendCommand "as=1"
End Sub
