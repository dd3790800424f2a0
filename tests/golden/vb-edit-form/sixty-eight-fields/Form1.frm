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
         Text            =   "Field0:"
         Top             =   240
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   1
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field1:"
         Top             =   720
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   2
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field2:"
         Top             =   1200
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   3
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field3:"
         Top             =   1680
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   4
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field4:"
         Top             =   2160
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   5
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field5:"
         Top             =   2640
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   6
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field6:"
         Top             =   3120
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   7
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field7:"
         Top             =   3600
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   8
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field8:"
         Top             =   4080
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   9
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field9:"
         Top             =   4560
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   10
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field10:"
         Top             =   5040
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   11
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field11:"
         Top             =   5520
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   12
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field12:"
         Top             =   6000
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   13
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field13:"
         Top             =   6480
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   14
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field14:"
         Top             =   6960
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   15
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field15:"
         Top             =   7440
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   16
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field16:"
         Top             =   7920
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   17
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field17:"
         Top             =   8400
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   18
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field18:"
         Top             =   8880
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   19
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field19:"
         Top             =   9360
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   20
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field20:"
         Top             =   9840
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   21
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field21:"
         Top             =   10320
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   22
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field22:"
         Top             =   10800
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   23
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field23:"
         Top             =   11280
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   24
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field24:"
         Top             =   11760
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   25
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field25:"
         Top             =   12240
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   26
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field26:"
         Top             =   12720
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   27
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field27:"
         Top             =   13200
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   28
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field28:"
         Top             =   13680
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   29
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field29:"
         Top             =   14160
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   30
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field30:"
         Top             =   14640
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   31
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field31:"
         Top             =   15120
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   32
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field32:"
         Top             =   15600
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   33
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field33:"
         Top             =   16080
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   34
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field34:"
         Top             =   16560
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   35
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field35:"
         Top             =   17040
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   36
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field36:"
         Top             =   17520
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   37
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field37:"
         Top             =   18000
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   38
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field38:"
         Top             =   18480
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   39
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field39:"
         Top             =   18960
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   40
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field40:"
         Top             =   19440
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   41
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field41:"
         Top             =   19920
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   42
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field42:"
         Top             =   20400
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   43
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field43:"
         Top             =   20880
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   44
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field44:"
         Top             =   21360
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   45
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field45:"
         Top             =   21840
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   46
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field46:"
         Top             =   22320
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   47
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field47:"
         Top             =   22800
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   48
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field48:"
         Top             =   23280
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   49
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field49:"
         Top             =   23760
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   50
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field50:"
         Top             =   24240
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   51
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field51:"
         Top             =   24720
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   52
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field52:"
         Top             =   25200
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   53
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field53:"
         Top             =   25680
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   54
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field54:"
         Top             =   26160
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   55
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field55:"
         Top             =   26640
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   56
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field56:"
         Top             =   27120
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   57
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field57:"
         Top             =   27600
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   58
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field58:"
         Top             =   28080
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   59
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field59:"
         Top             =   28560
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   60
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field60:"
         Top             =   29040
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   61
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field61:"
         Top             =   29520
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   62
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field62:"
         Top             =   30000
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   63
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field63:"
         Top             =   30480
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   64
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field64:"
         Top             =   30960
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   65
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field65:"
         Top             =   31440
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   66
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field66:"
         Top             =   31920
         Width           =   1935
      End
      Begin VB.TextBox lblfield 
         BackColor       =   &H8000000F&
         BorderStyle     =   0  'None
         Height          =   285
         Index          =   67
         Left            =   120
         Locked          =   -1  'True
         TabIndex        =   5
         TabStop         =   0   'False
         Text            =   "Field67:"
         Top             =   32400
         Width           =   1935
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   0
         Left            =   2280
         MaxLength       =   10
         TabIndex        =   1
         Top             =   240
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   1
         Left            =   2280
         MaxLength       =   11
         TabIndex        =   1
         Top             =   720
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   2
         Left            =   2280
         MaxLength       =   12
         TabIndex        =   1
         Top             =   1200
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   3
         Left            =   2280
         MaxLength       =   13
         TabIndex        =   1
         Top             =   1680
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   4
         Left            =   2280
         MaxLength       =   14
         TabIndex        =   1
         Top             =   2160
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   5
         Left            =   2280
         MaxLength       =   15
         TabIndex        =   1
         Top             =   2640
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   6
         Left            =   2280
         MaxLength       =   16
         TabIndex        =   1
         Top             =   3120
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   7
         Left            =   2280
         MaxLength       =   17
         TabIndex        =   1
         Top             =   3600
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   8
         Left            =   2280
         MaxLength       =   18
         TabIndex        =   1
         Top             =   4080
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   9
         Left            =   2280
         MaxLength       =   19
         TabIndex        =   1
         Top             =   4560
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   10
         Left            =   2280
         MaxLength       =   20
         TabIndex        =   1
         Top             =   5040
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   11
         Left            =   2280
         MaxLength       =   21
         TabIndex        =   1
         Top             =   5520
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   12
         Left            =   2280
         MaxLength       =   22
         TabIndex        =   1
         Top             =   6000
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   13
         Left            =   2280
         MaxLength       =   23
         TabIndex        =   1
         Top             =   6480
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   14
         Left            =   2280
         MaxLength       =   24
         TabIndex        =   1
         Top             =   6960
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   15
         Left            =   2280
         MaxLength       =   25
         TabIndex        =   1
         Top             =   7440
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   16
         Left            =   2280
         MaxLength       =   26
         TabIndex        =   1
         Top             =   7920
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   17
         Left            =   2280
         MaxLength       =   27
         TabIndex        =   1
         Top             =   8400
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   18
         Left            =   2280
         MaxLength       =   28
         TabIndex        =   1
         Top             =   8880
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   19
         Left            =   2280
         MaxLength       =   29
         TabIndex        =   1
         Top             =   9360
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   20
         Left            =   2280
         MaxLength       =   30
         TabIndex        =   1
         Top             =   9840
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   21
         Left            =   2280
         MaxLength       =   31
         TabIndex        =   1
         Top             =   10320
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   22
         Left            =   2280
         MaxLength       =   32
         TabIndex        =   1
         Top             =   10800
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   23
         Left            =   2280
         MaxLength       =   33
         TabIndex        =   1
         Top             =   11280
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   24
         Left            =   2280
         MaxLength       =   34
         TabIndex        =   1
         Top             =   11760
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   25
         Left            =   2280
         MaxLength       =   35
         TabIndex        =   1
         Top             =   12240
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   26
         Left            =   2280
         MaxLength       =   36
         TabIndex        =   1
         Top             =   12720
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   27
         Left            =   2280
         MaxLength       =   37
         TabIndex        =   1
         Top             =   13200
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   28
         Left            =   2280
         MaxLength       =   38
         TabIndex        =   1
         Top             =   13680
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   29
         Left            =   2280
         MaxLength       =   39
         TabIndex        =   1
         Top             =   14160
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   30
         Left            =   2280
         MaxLength       =   40
         TabIndex        =   1
         Top             =   14640
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   31
         Left            =   2280
         MaxLength       =   41
         TabIndex        =   1
         Top             =   15120
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   32
         Left            =   2280
         MaxLength       =   42
         TabIndex        =   1
         Top             =   15600
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   33
         Left            =   2280
         MaxLength       =   43
         TabIndex        =   1
         Top             =   16080
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   34
         Left            =   2280
         MaxLength       =   44
         TabIndex        =   1
         Top             =   16560
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   35
         Left            =   2280
         MaxLength       =   45
         TabIndex        =   1
         Top             =   17040
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   36
         Left            =   2280
         MaxLength       =   46
         TabIndex        =   1
         Top             =   17520
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   37
         Left            =   2280
         MaxLength       =   47
         TabIndex        =   1
         Top             =   18000
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   38
         Left            =   2280
         MaxLength       =   48
         TabIndex        =   1
         Top             =   18480
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   39
         Left            =   2280
         MaxLength       =   49
         TabIndex        =   1
         Top             =   18960
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   40
         Left            =   2280
         MaxLength       =   50
         TabIndex        =   1
         Top             =   19440
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   41
         Left            =   2280
         MaxLength       =   51
         TabIndex        =   1
         Top             =   19920
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   42
         Left            =   2280
         MaxLength       =   52
         TabIndex        =   1
         Top             =   20400
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   43
         Left            =   2280
         MaxLength       =   53
         TabIndex        =   1
         Top             =   20880
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   44
         Left            =   2280
         MaxLength       =   54
         TabIndex        =   1
         Top             =   21360
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   45
         Left            =   2280
         MaxLength       =   55
         TabIndex        =   1
         Top             =   21840
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   46
         Left            =   2280
         MaxLength       =   56
         TabIndex        =   1
         Top             =   22320
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   47
         Left            =   2280
         MaxLength       =   57
         TabIndex        =   1
         Top             =   22800
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   48
         Left            =   2280
         MaxLength       =   58
         TabIndex        =   1
         Top             =   23280
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   49
         Left            =   2280
         MaxLength       =   59
         TabIndex        =   1
         Top             =   23760
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   50
         Left            =   2280
         MaxLength       =   60
         TabIndex        =   1
         Top             =   24240
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   51
         Left            =   2280
         MaxLength       =   61
         TabIndex        =   1
         Top             =   24720
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   52
         Left            =   2280
         MaxLength       =   62
         TabIndex        =   1
         Top             =   25200
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   53
         Left            =   2280
         MaxLength       =   63
         TabIndex        =   1
         Top             =   25680
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   54
         Left            =   2280
         MaxLength       =   64
         TabIndex        =   1
         Top             =   26160
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   55
         Left            =   2280
         MaxLength       =   65
         TabIndex        =   1
         Top             =   26640
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   56
         Left            =   2280
         MaxLength       =   66
         TabIndex        =   1
         Top             =   27120
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   57
         Left            =   2280
         MaxLength       =   67
         TabIndex        =   1
         Top             =   27600
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   58
         Left            =   2280
         MaxLength       =   68
         TabIndex        =   1
         Top             =   28080
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   59
         Left            =   2280
         MaxLength       =   69
         TabIndex        =   1
         Top             =   28560
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   60
         Left            =   2280
         MaxLength       =   70
         TabIndex        =   1
         Top             =   29040
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   61
         Left            =   2280
         MaxLength       =   71
         TabIndex        =   1
         Top             =   29520
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   62
         Left            =   2280
         MaxLength       =   72
         TabIndex        =   1
         Top             =   30000
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   63
         Left            =   2280
         MaxLength       =   73
         TabIndex        =   1
         Top             =   30480
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   64
         Left            =   2280
         MaxLength       =   74
         TabIndex        =   1
         Top             =   30960
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   65
         Left            =   2280
         MaxLength       =   75
         TabIndex        =   1
         Top             =   31440
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   66
         Left            =   2280
         MaxLength       =   76
         TabIndex        =   1
         Top             =   31920
         Width           =   3375
      End
      Begin VB.TextBox txtfield 
         Height          =   285
         Index           =   67
         Left            =   2280
         MaxLength       =   77
         TabIndex        =   1
         Top             =   32400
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


	connstr ="Provider=SQLite;Data Source=/data/shop.db"
	Cn.open connstr

	SQL = "select * from [Customers]"
	Rs.open SQL,cn,1,3

	With txtfield(0)
		Set .DataSource = Rs
		.DataField = Rs(0).Name
	end with
	With txtfield(1)
		Set .DataSource = Rs
		.DataField = Rs(1).Name
	end with
	With txtfield(2)
		Set .DataSource = Rs
		.DataField = Rs(2).Name
	end with
	With txtfield(3)
		Set .DataSource = Rs
		.DataField = Rs(3).Name
	end with
	With txtfield(4)
		Set .DataSource = Rs
		.DataField = Rs(4).Name
	end with
	With txtfield(5)
		Set .DataSource = Rs
		.DataField = Rs(5).Name
	end with
	With txtfield(6)
		Set .DataSource = Rs
		.DataField = Rs(6).Name
	end with
	With txtfield(7)
		Set .DataSource = Rs
		.DataField = Rs(7).Name
	end with
	With txtfield(8)
		Set .DataSource = Rs
		.DataField = Rs(8).Name
	end with
	With txtfield(9)
		Set .DataSource = Rs
		.DataField = Rs(9).Name
	end with
	With txtfield(10)
		Set .DataSource = Rs
		.DataField = Rs(10).Name
	end with
	With txtfield(11)
		Set .DataSource = Rs
		.DataField = Rs(11).Name
	end with
	With txtfield(12)
		Set .DataSource = Rs
		.DataField = Rs(12).Name
	end with
	With txtfield(13)
		Set .DataSource = Rs
		.DataField = Rs(13).Name
	end with
	With txtfield(14)
		Set .DataSource = Rs
		.DataField = Rs(14).Name
	end with
	With txtfield(15)
		Set .DataSource = Rs
		.DataField = Rs(15).Name
	end with
	With txtfield(16)
		Set .DataSource = Rs
		.DataField = Rs(16).Name
	end with
	With txtfield(17)
		Set .DataSource = Rs
		.DataField = Rs(17).Name
	end with
	With txtfield(18)
		Set .DataSource = Rs
		.DataField = Rs(18).Name
	end with
	With txtfield(19)
		Set .DataSource = Rs
		.DataField = Rs(19).Name
	end with
	With txtfield(20)
		Set .DataSource = Rs
		.DataField = Rs(20).Name
	end with
	With txtfield(21)
		Set .DataSource = Rs
		.DataField = Rs(21).Name
	end with
	With txtfield(22)
		Set .DataSource = Rs
		.DataField = Rs(22).Name
	end with
	With txtfield(23)
		Set .DataSource = Rs
		.DataField = Rs(23).Name
	end with
	With txtfield(24)
		Set .DataSource = Rs
		.DataField = Rs(24).Name
	end with
	With txtfield(25)
		Set .DataSource = Rs
		.DataField = Rs(25).Name
	end with
	With txtfield(26)
		Set .DataSource = Rs
		.DataField = Rs(26).Name
	end with
	With txtfield(27)
		Set .DataSource = Rs
		.DataField = Rs(27).Name
	end with
	With txtfield(28)
		Set .DataSource = Rs
		.DataField = Rs(28).Name
	end with
	With txtfield(29)
		Set .DataSource = Rs
		.DataField = Rs(29).Name
	end with
	With txtfield(30)
		Set .DataSource = Rs
		.DataField = Rs(30).Name
	end with
	With txtfield(31)
		Set .DataSource = Rs
		.DataField = Rs(31).Name
	end with
	With txtfield(32)
		Set .DataSource = Rs
		.DataField = Rs(32).Name
	end with
	With txtfield(33)
		Set .DataSource = Rs
		.DataField = Rs(33).Name
	end with
	With txtfield(34)
		Set .DataSource = Rs
		.DataField = Rs(34).Name
	end with
	With txtfield(35)
		Set .DataSource = Rs
		.DataField = Rs(35).Name
	end with
	With txtfield(36)
		Set .DataSource = Rs
		.DataField = Rs(36).Name
	end with
	With txtfield(37)
		Set .DataSource = Rs
		.DataField = Rs(37).Name
	end with
	With txtfield(38)
		Set .DataSource = Rs
		.DataField = Rs(38).Name
	end with
	With txtfield(39)
		Set .DataSource = Rs
		.DataField = Rs(39).Name
	end with
	With txtfield(40)
		Set .DataSource = Rs
		.DataField = Rs(40).Name
	end with
	With txtfield(41)
		Set .DataSource = Rs
		.DataField = Rs(41).Name
	end with
	With txtfield(42)
		Set .DataSource = Rs
		.DataField = Rs(42).Name
	end with
	With txtfield(43)
		Set .DataSource = Rs
		.DataField = Rs(43).Name
	end with
	With txtfield(44)
		Set .DataSource = Rs
		.DataField = Rs(44).Name
	end with
	With txtfield(45)
		Set .DataSource = Rs
		.DataField = Rs(45).Name
	end with
	With txtfield(46)
		Set .DataSource = Rs
		.DataField = Rs(46).Name
	end with
	With txtfield(47)
		Set .DataSource = Rs
		.DataField = Rs(47).Name
	end with
	With txtfield(48)
		Set .DataSource = Rs
		.DataField = Rs(48).Name
	end with
	With txtfield(49)
		Set .DataSource = Rs
		.DataField = Rs(49).Name
	end with
	With txtfield(50)
		Set .DataSource = Rs
		.DataField = Rs(50).Name
	end with
	With txtfield(51)
		Set .DataSource = Rs
		.DataField = Rs(51).Name
	end with
	With txtfield(52)
		Set .DataSource = Rs
		.DataField = Rs(52).Name
	end with
	With txtfield(53)
		Set .DataSource = Rs
		.DataField = Rs(53).Name
	end with
	With txtfield(54)
		Set .DataSource = Rs
		.DataField = Rs(54).Name
	end with
	With txtfield(55)
		Set .DataSource = Rs
		.DataField = Rs(55).Name
	end with
	With txtfield(56)
		Set .DataSource = Rs
		.DataField = Rs(56).Name
	end with
	With txtfield(57)
		Set .DataSource = Rs
		.DataField = Rs(57).Name
	end with
	With txtfield(58)
		Set .DataSource = Rs
		.DataField = Rs(58).Name
	end with
	With txtfield(59)
		Set .DataSource = Rs
		.DataField = Rs(59).Name
	end with
	With txtfield(60)
		Set .DataSource = Rs
		.DataField = Rs(60).Name
	end with
	With txtfield(61)
		Set .DataSource = Rs
		.DataField = Rs(61).Name
	end with
	With txtfield(62)
		Set .DataSource = Rs
		.DataField = Rs(62).Name
	end with
	With txtfield(63)
		Set .DataSource = Rs
		.DataField = Rs(63).Name
	end with
	With txtfield(64)
		Set .DataSource = Rs
		.DataField = Rs(64).Name
	end with
	With txtfield(65)
		Set .DataSource = Rs
		.DataField = Rs(65).Name
	end with
	With txtfield(66)
		Set .DataSource = Rs
		.DataField = Rs(66).Name
	end with
	With txtfield(67)
		Set .DataSource = Rs
		.DataField = Rs(67).Name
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
