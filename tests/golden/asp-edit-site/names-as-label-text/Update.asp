<%
    Dim Rs
    Set Rs = server.CreateObject("adodb.recordset")
        
    Set Rs = Session("Rs")
    Rs(0) = Request("txtfield0")
    Rs(1) = Request("txtfield1")
    Rs(2) = Request("txtfield2")
    Rs(3) = Request("txtfield3")
    Rs.Update 
    
    Response.Redirect "edit.asp"
    
    
%>
