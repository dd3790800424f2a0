VERSION 5.00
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
   Begin VB.CommandButton cmdFindNext 
      Caption         =   "Find &Next"
      Height          =   375
      Left            =   1440
      TabIndex        =   65
      Top             =   6480
      Width           =   1095
   End
   Begin VB.CommandButton cmdFind 
      Caption         =   "&Find"
      Height          =   375
      Left            =   120
      TabIndex        =   64
      Top             =   6480
      Width           =   1095
   End
   Begin VB.VScrollBar VScroll1 
      Height          =   5055
      Left            =   6600
      TabIndex        =   63
      Top             =   240
      Width           =   255
   End
   Begin VB.CommandButton cmdDelete 
      Caption         =   "&Delete"
      Height          =   375
      Left            =   4080
      TabIndex        =   74
      Top             =   6000
      Width           =   1095
   End
   Begin VB.CommandButton cmdCancelUpdate 
      Caption         =   "&Cancel"
      Height          =   375
      Left            =   1440
      TabIndex        =   73
      Top             =   6000
      Width           =   1095
   End
   Begin VB.CommandButton cmdUpdate 
      Caption         =   "Update"
      Height          =   375
      Left            =   2760
      TabIndex        =   72
      Top             =   6000
      Width           =   1095
   End
   Begin VB.CommandButton cmdAdd 
      Caption         =   "&Add New"
      Height          =   375
      Left            =   120
      TabIndex        =   71
      Top             =   6000
      Width           =   1095
   End
   Begin VB.CommandButton cmdTop 
      Caption         =   "&Top"
      Height          =   375
      Left            =   120
      TabIndex        =   70
      Top             =   5520
      Width           =   1095
   End
   Begin VB.CommandButton cmdend 
      Caption         =   "&End"
      Height          =   375
      Left            =   4080
      TabIndex        =   69
      Top             =   5520
      Width           =   1095
   End
   Begin VB.CommandButton cmdPrevious 
      Caption         =   "&Previous"
      Height          =   375
      Left            =   1440
      TabIndex        =   68
      Top             =   5520
      Width           =   1095
   End
   Begin VB.CommandButton cmdnext 
      Caption         =   "&Next"
      Height          =   375
      Left            =   2760
      TabIndex        =   67
      Top             =   5520
      Width           =   1095
   End
Begin VB.Frame Frame1
Caption = "Frame1"
Height = 5175
Left = 120
TabIndex = 0
Top = 120
Width = 6375
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   0
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "say ""hi"":"
         Top             =   240
         Width           =   1935
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   0
         Left            =   2280
         MaxLength       =   4
         TabIndex        =   1
         Top             =   240
         Width           =   3375
      End
   End
   Begin VB.Label lblrecordcount 
      Height          =   255
      Left            =   120
      TabIndex        =   66
      Top             =   7560
      Width           =   6495
   End
End
Attribute VB_Name = "Form1"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
''Formquill 2026/03/04 05:06:07
''Please add reference Microsoft ActiveX Objects Data Library
Dim Cn As New ADODB.Connection
Dim Rs As New ADODB.Recordset
Dim FindCriteria As String

Private Sub cmdFind_Click()
    Dim Criteria As String
    Dim Message As String
    
    Message = "Please enter find criteria"
    Criteria = InputBox(Message, "Find", FindCriteria)
    
    If Len(Criteria) = 0 Then
        Exit Sub
    End If
    
    FindCriteria = Criteria
    
    Call Find
    
End Sub

Private Sub cmdFindNext_Click()
    
    Call Find
    
End Sub

Private Sub Find()
     
    Dim bmark As Variant
     
    bmark = Rs.Bookmark
    Rs.Find FindCriteria, , adSearchForward, 0
        
    If Rs.EOF = True Then
        Rs.Bookmark = bmark
        MsgBox "No match", vbInformation
    End If

End Sub
Private Sub Form_Load()

	Dim connstr as string

	Dim SQL as String


	connstr ="Provider=SQLite;Data Source=""/data/my shop.db"""
	Cn.open connstr

	SQL = "select * from ""Order Lines"""
	Rs.open SQL,cn,1,3

	With txtfield(0)
		Set .DataSource = Rs
		.DataField = Rs(0).Name
	end with

        Call SetScrollBar
        FindCriteria = Rs(0).Name & "=''"
End Sub
Private Sub cmdAdd_Click()
    
    Rs.AddNew
    txtfield(0).SetFocus
    
End Sub

Private Sub cmdCancelUpdate_Click()
    
    Rs.CancelUpdate
    
End Sub

Private Sub cmdClose_Click()
    
    Unload Me
    
End Sub

Private Sub cmdDelete_Click()
    
    If Rs.AbsolutePage > 0 Then
        Rs.Delete
        Call SetScrollBar
    End If
    
End Sub

Private Sub cmdend_Click()
    
    VScroll1.Value = VScroll1.Max
    
End Sub

Private Sub cmdnext_Click()
    
    If Rs.EOF = False Then
        VScroll1.Value = VScroll1.Value + 1
    End If
    
End Sub

Private Sub cmdPrevious_Click()
    
    If Rs.BOF = False Then
        VScroll1.Value = VScroll1.Value - 1
    End If
    
End Sub

Private Sub cmdTop_Click()
    
    VScroll1.Value = VScroll1.Min
    
End Sub


Private Sub cmdUpdate_Click()
    
    Rs.Update
    Call SetScrollBar
    
End Sub
Private Sub Form_Unload(Cancel As Integer)
    
    Rs.Close
    Cn.Close
    
    Set Rs = Nothing
    Set Cn = Nothing
    
End Sub

Private Sub SetScrollBar()
    
    With VScroll1
        .Max = Rs.RecordCount
        .Value = 0
    End With

End Sub

Private Sub VScroll1_Change()
    
    Rs.Move VScroll1.Value, 1
    Call ShowRecordCount
    
End Sub

Private Sub ShowRecordCount()
    
    lblrecordcount.Caption = Rs.AbsolutePosition & " / " & Rs.RecordCount

End Sub
