<!-- Formquill 1.1.2 2026/03/04 05:06:07-->
<!-- #include File ="ado.asp" -->
<!-- #include File="database.asp" -->
<%
    
    Dim Fieldidx
    Dim Delimiter
    Dim Criteria
    Dim bmark

    Set Rs = server.CreateObject("adodb.recordset")

    Set Rs = Session("Rs")
    
    Rs.Requery 

    Fieldidx= Cint(Request("Fieldidx"))
    
    On Error Resume Next
    
    if len(Request("FindString")) > 0 then
    
        
            Delimiter = "'"
            
            Criteria = Rs.Fields(fieldidx).Name & " like "
    
            Criteria = Criteria  & Delimiter & Trim(Request("FindString"))  & Delimiter 
            
             if not Rs.filter = 0 then
                 criteria = rs.filter & " and " & criteria
             end if
        Rs.Filter = Criteria
    
    end if
    
    if err.number <> 0 then
        
        Rs.Filter = ""
        Rs.MoveFirst 
        Response.Write Err.Description & "<br>"
        Response.Write Server.HTMLEncode(Criteria)
        Response.End 
            
    end if
    
    Rs.MoveFirst 
    
    Set Session("Rs") = Rs
    
    Response.Redirect "edit.asp?fieldidx=" & fieldidx & "&findstring=" & Server.URLEncode(Request("findstring"))
    
    
%>
