<!-- Formquill 1.1.2 2026/03/04 05:06:07-->
<%

Dim Rs
Dim SQL
Dim CN

'Keep alive
If IsObject(Session("Rs")) = False then
    
        Call GetCN
        Call OpenRs
        
end if


Sub OpenRs()
    
    SQL = "select * from ""CamelCase"""
    
    Set Rs = server.CreateObject("adodb.recordset")
    Set Rs.ActiveConnection = Cn
    Rs.CursorLocation = 3
    Rs.CursorType = 1
    Rs.LockType = 3
    Rs.Open SQL

    Set Session("Rs") = Rs
    
End Sub

Sub GetCN()
    
        if IsObject(Session("CN")) = False  then

Connstr = "DSN=shop"

            Set Cn = server.CreateObject("adodb.connection")
            Cn.Open Connstr
    
            Set Session("CN") = CN

        else

            Set CN = Session("CN")
    
        end if
    
end sub

%>
