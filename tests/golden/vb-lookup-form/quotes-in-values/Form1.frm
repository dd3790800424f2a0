VERSION 5.00
Object = "{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0"; "MSCOMCTL.OCX"
Object = "{F9043C88-F6F2-101A-A3C9-08002B2F49FB}#1.2#0"; "comdlg32.ocx"
Begin VB.Form Form1 
   Caption         =   "Form1"
   ClientHeight    =   7920
   ClientLeft      =   60
   ClientTop       =   345
   ClientWidth     =   6930
   LinkTopic       =   "Form1"
   ScaleHeight     =   7920
   ScaleWidth      =   6930
   StartUpPosition =   2  'CenterScreen
   Begin MSComDlg.CommonDialog CommonDialog1 
      Left            =   120
      Top             =   7320
      _ExtentX        =   847
      _ExtentY        =   847
      _Version        =   393216
   End
   Begin MSComctlLib.ListView ListView1 
      Height          =   5055
      Left            =   120
      TabIndex        =   0
      Top             =   120
      Width           =   6615
      _ExtentX        =   11668
      _ExtentY        =   8916
      View            =   3
      LabelEdit       =   1
      MultiSelect     =   -1  'True
      LabelWrap       =   0   'False
      HideSelection   =   0   'False
      AllowReorder    =   -1  'True
      GridLines       =   -1  'True
      _Version        =   393217
      ForeColor       =   -2147483640
      BackColor       =   -2147483643
      BorderStyle     =   1
      Appearance      =   1
      NumItems        =   1
      BeginProperty ColumnHeader(1) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "say ""hi"""
         Object.Width           =   2540
      EndProperty
   End
   Begin VB.Menu MnuPopUpMenu 
      Caption         =   "PopUp Menu"
      Visible         =   0   'False
      Begin VB.Menu MnuFont 
         Caption         =   "Font"
      End
      Begin VB.Menu MnuGrid 
         Caption         =   "Grid"
      End
   End
End
Attribute VB_Name = "Form1"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
''Formquill 2026/03/04 05:06:07


'Please add the following component to run this form
'1. Microsoft Common Dialog Control 6.0, comdlg32.OCX
'2. Microsoft Windows Common Control 6.0 (SP6), MSCOMCTL.OCX

Dim Cn As New ADODB.Connection
Dim Rs As New ADODB.Recordset

Private Sub Form_Load()

        Dim connstr As String

        Dim SQL As String

        connstr = "Provider=SQLite;Data Source=""/data/my shop.db"""
        Cn.Open connstr

        SQL = "select * from ""Order Lines"""
        Rs.Open SQL, Cn, 1, 3
        
        Call CreateListView(Rs)
        
End Sub

Private Sub Form_Unload(Cancel As Integer)
    
    Rs.Close
    Cn.Close
    
    Set Rs = Nothing
    Set Cn = Nothing
    
End Sub

Private Sub CreateListView(ByVal Rs As ADODB.Recordset)
    
   Dim NewItem As ListItem
    
    On Error GoTo ErrorHandler
    
    MousePointer = vbHourglass
    
    With ListView1
    
        .ListItems.Clear
        Do Until Rs.EOF

            Set NewItem = .ListItems.Add(Rs.AbsolutePosition, , Rs(0))
            Rs.MoveNext
        Loop
        
    End With
    
    MousePointer = vbDefault
    
    Exit Sub
    
ErrorHandler:
    MousePointer = vbDefault
    MsgBox Err.Description, vbCritical
    
End Sub

Private Sub ListView1_ColumnClick(ByVal ColumnHeader As MSComctlLib.ColumnHeader)
    
    With ListView1
        
        If .SortKey = ColumnHeader.Index - 1 Then
        
            If .SortOrder = lvwAscending Then
                    .SortOrder = lvwDescending
            Else
                    .SortOrder = lvwAscending
            End If
                        
        Else
            
            .SortKey = ColumnHeader.Index - 1
            .SortOrder = lvwAscending
        
        End If
        
        .Sorted = True
        
    End With
    
End Sub

Private Sub Form_Resize()
    
    On Error Resume Next
    
    With ListView1
    
        .Width = Me.Width - 500
        .Height = Me.Height - 500
                
    End With
    
End Sub

Private Sub ListView1_MouseDown(Button As Integer, Shift As Integer, x As Single, y As Single)
    
    Select Case Button
    
    Case 2
        PopUpMenu MnuPopUpMenu
    
    End Select
    
End Sub

Private Sub MnuFont_Click()
    
    Call OpenFontDialog(CommonDialog1)
    
    With ListView1
        .Font.Name = CommonDialog1.FontName
        .Font.Size = CommonDialog1.FontSize
        .Font.Underline = CommonDialog1.FontUnderline
        .Font.Italic = CommonDialog1.FontItalic
        .ForeColor = CommonDialog1.Color
    End With
    
End Sub

Private Sub MnuGrid_Click()
    
    ListView1.GridLines = Not ListView1.GridLines
    MnuGrid.Checked = ListView1.GridLines
    
End Sub

Private Function OpenFontDialog(ByRef CDL As CommonDialog) As CommonDialog

'You may remove this function by adding the Bas_CommDialog

On Error Resume Next
With CDL
    .Flags = 0   'Required before setting FontName
    .FontName = "MS Sans Serif"
     .Flags = cdlCFBoth + cdlCFEffects
    .CancelError = True
    .ShowFont
    If Not Err.Number = 0 Then
        Exit Function
    End If
    Set OpenFontDialog = CDL
    
End With

End Function
